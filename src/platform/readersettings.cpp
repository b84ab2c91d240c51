/*
 * Ties the enumerators of the reader's serial settings to their texts, one constant table per
 * type. toText and fromText scan a table from the top through spellings, and the set-up dialog
 * fills its lists from the same rows, so a row's place is also its place on screen. An enumerator
 * without a row would turn into an empty text and could not be preselected in the dialog.
 */
#include "platform/readersettings.h"

namespace platform {

namespace {

using L = QLatin1String;

constexpr Spelling<BaudRate> baudRates[] = {
    {BaudRate::Custom, L("Custom")},   {BaudRate::Br110, L("110")},       {BaudRate::Br300, L("300")},
    {BaudRate::Br600, L("600")},       {BaudRate::Br1200, L("1200")},     {BaudRate::Br2400, L("2400")},
    {BaudRate::Br4800, L("4800")},     {BaudRate::Br9600, L("9600")},     {BaudRate::Br14400, L("14400")},
    {BaudRate::Br19200, L("19200")},   {BaudRate::Br38400, L("38400")},   {BaudRate::Br56000, L("56000")},
    {BaudRate::Br57600, L("57600")},   {BaudRate::Br115200, L("115200")}, {BaudRate::Br128000, L("128000")},
    {BaudRate::Br256000, L("256000")},
};
constexpr Spelling<DataBits> dataBits[] = {
    {DataBits::Five, L("5")}, {DataBits::Six, L("6")}, {DataBits::Seven, L("7")}, {DataBits::Eight, L("8")}};
// The enumerators are not the numbers they stand for: "1" gives One, whose value is 0, so a text
// must go through this table and not through a cast.
constexpr Spelling<StopBits> stopBits[] = {
    {StopBits::One, L("1")}, {StopBits::OneAndHalf, L("1.5")}, {StopBits::Two, L("2")}};
constexpr Spelling<Parity> parities[] = {{Parity::None, L("None")},
                                         {Parity::Odd, L("Odd")},
                                         {Parity::Even, L("Even")},
                                         {Parity::Mark, L("Mark")},
                                         {Parity::Space, L("Space")}};
// Custom keeps its own row although the port opens with it as with None, so the choice survives
// being turned into text and back.
constexpr Spelling<FlowControl> flowControls[] = {{FlowControl::Hardware, L("Hardware")},
                                                  {FlowControl::Software, L("Software")},
                                                  {FlowControl::None, L("None")},
                                                  {FlowControl::Custom, L("Custom")}};

} // namespace

// The span views an array of static storage, so callers may keep it; its length follows the table.
template <> std::span<const Spelling<BaudRate>> spellings<BaudRate>() {
    return baudRates;
}
template <> std::span<const Spelling<DataBits>> spellings<DataBits>() {
    return dataBits;
}
template <> std::span<const Spelling<StopBits>> spellings<StopBits>() {
    return stopBits;
}
template <> std::span<const Spelling<Parity>> spellings<Parity>() {
    return parities;
}
template <> std::span<const Spelling<FlowControl>> spellings<FlowControl>() {
    return flowControls;
}

} // namespace platform
