#pragma once

// A link that drops every packet of one loopback TCP port, both ways, as a cable pulled or a switch gone
// dead between a station and its server: nothing is refused or reset, the sender's system retransmits into
// silence. Made with a firewall table of the test's own (nftables), which only the system's administrator
// may add: available() says whether this run can, and why not.

#include <QString>

class LinkFault {
public:
    explicit LinkFault(quint16 port);
    ~LinkFault(); // the table goes with the fault
    LinkFault(const LinkFault&) = delete;
    LinkFault& operator=(const LinkFault&) = delete;

    // Empty when this run can drop packets; else why not.
    static QString unavailable();

    void drop();
    void restore();

private:
    quint16 port_;
    QString table_;
    bool dropping_ = false;
};
