#pragma once

#include <QColor>
#include <QMetaObject>
#include <QWidget>

namespace platform {

class ComPort;

// The reader's lamp: green while its port is open, dark otherwise. Its hint is the widget's tool tip.
class ComLed : public QWidget {
    Q_OBJECT
public:
    static inline const QColor LitColor{0, 200, 0};
    static inline const QColor DarkColor{0, 56, 0};

    explicit ComLed(QWidget* parent = nullptr);

    // Follows the port's connection state from now on (nullptr: no port, dark).
    void setComPort(ComPort* port);
    bool lit() const { return lit_; }

    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLit(bool lit);

    QMetaObject::Connection watch_;
    bool lit_ = false;
};

} // namespace platform
