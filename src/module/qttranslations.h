#pragma once

namespace module {

// Qt's own texts (the buttons of the input boxes and of the reader's set-up, the edits' menus) in Brazilian
// Portuguese like the station's, whatever language the machine speaks. Installed once on the application
// object, the host's or the module's own, which keeps it; where the machine lacks Qt's translations the
// English texts stay.
void installQtTranslations();

} // namespace module
