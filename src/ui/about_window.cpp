// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the About window at its designed places and sizes (logical pixels, so it scales with
// the screen) and answers its few events. It never reaches into the main window.
#include "ui/about_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "ui/app_icon.h"
#include "ui/dialog_font.h"
#include "ui/platform/task_bar.h"
#include "zelbrin/version.h"

namespace zelbrin::ui {

namespace {

constexpr QSize ClientSize{382, 237};
// Where the client area was designed to open, from the top left of the screen's free area.
constexpr QPoint DesignedPosition{156, 129};

const char* const ContactAddress = "zelbrin@example.org";

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QWidget* makeLine(QWidget* parent, const char* name, const QRect& geometry, const QColor& colour) {
    auto* line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setGeometry(geometry);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, colour);
    line->setPalette(palette);
    line->setAutoFillBackground(true);
    return line;
}

// The loaded window. It is forgotten the moment it is unloaded, not when its deferred deletion
// runs: inside a demo's event pump that deletion waits until the demo ends, and an About
// command in between must load a new window rather than show the dying one.
QPointer<AboutWindow>& loaded() {
    static QPointer<AboutWindow> window;
    return window;
}

}  // namespace

AboutWindow* AboutWindow::showAbout() {
    QPointer<AboutWindow>& window = loaded();
    if (!window) {
        window = new AboutWindow();
        window->onLoad();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

AboutWindow* AboutWindow::current() {
    return loaded();
}

// A top-level window of its own type, not a Qt::Dialog: X11 window managers keep a dialog
// without a parent above every window of the program, and the main window must be able to
// come in front of this one.
AboutWindow::AboutWindow()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(ClientSize);
    // setGeometry, unlike move, places the client area rather than the window manager's frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(QRect(screen->availableGeometry().topLeft() + DesignedPosition, ClientSize));

    // The designed size of the window's texts: the description fits its label at this size.
    setFont(dialogFont(8.25, false));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(palette);
    setAutoFillBackground(true);

    picIcon_ = makeLabel(this, "picIcon", QRect(16, 16, 52, 52));
    picIcon_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon_->setLineWidth(2);
    picIcon_->setAlignment(Qt::AlignCenter);
    picIcon_->setPixmap(zelbrinPicture(devicePixelRatioF()));
    picIcon_->setAccessibleName(tr("%1 icon").arg(QString::fromUtf8(AppTitle)));

    lblTitle_ = makeLabel(this, "lblTitle", QRect(104, 16, 195, 32));
    lblTitle_->setFont(dialogFont(12, true));
    setTextColour(lblTitle_, Qt::black);

    lblVersion_ = makeLabel(this, "lblVersion", QRect(70, 52, 259, 15));

    lblDescription_ = makeLabel(this, "lblDescription", QRect(70, 75, 259, 78));
    lblDescription_->setWordWrap(true);
    lblDescription_->setText(
        tr("Zelbrin was written to turn a computer keyboard into a piano. "
           "The quality of the sounds is dependent on your sound board qualities. "
           "The best sounds are usually heard using the MIDI Mapper device. "));
    setTextColour(lblDescription_, Qt::black);

    // Grey above white, one pixel apart: an etched rule between the description and the closing line.
    Line1_[1] = makeLine(this, "Line1_1", QRect(6, 163, 371, 1), QColor(128, 128, 128));
    Line1_[0] = makeLine(this, "Line1_0", QRect(7, 164, 370, 2), QColor(255, 255, 255));

    lblDisclaimer_ = makeLabel(this, "lblDisclaimer", QRect(17, 175, 258, 55));
    lblDisclaimer_->setWordWrap(true);
    lblDisclaimer_->setText(tr("Have a great day!!   %1").arg(QLatin1String(ContactAddress)));
    lblDisclaimer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColour(lblDisclaimer_, Qt::black);

    cmdOK_ = new QPushButton(tr("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setGeometry(283, 208, 84, 23);
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &AboutWindow::onOkClick);

    // Only the button takes the focus; the rest keep their place in the order for
    // assistive tools that walk it.
    setTabOrder(cmdOK_, picIcon_);
    setTabOrder(picIcon_, lblDescription_);
    setTabOrder(lblDescription_, lblDisclaimer_);
    setTabOrder(lblDisclaimer_, lblTitle_);
    setTabOrder(lblTitle_, lblVersion_);
    cmdOK_->setFocus();

    keepOutOfTaskBar(*this);
}

void AboutWindow::onLoad() {
    setWindowTitle(tr("About %1").arg(QString::fromUtf8(AppTitle)));
    lblVersion_->setText(tr("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));
    lblTitle_->setText(QString::fromUtf8(AppTitle));
}

void AboutWindow::onOkClick() {
    close();
}

void AboutWindow::reject() {
    close();
}

// Every way out (OK, Enter, Esc, the close box) closes the window, which hides it and so
// unloads it; QDialog's own close handling would route through reject() and back here.
void AboutWindow::closeEvent(QCloseEvent* event) {
    event->accept();
}

// Hidden by the program (its exit hides every window) counts as unloaded too, so the About
// command never shows a window whose Load did not run for that showing. A hide that the
// window system reports on its own (the window iconified) does not unload it.
void AboutWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    if (loaded() == this) loaded() = nullptr;
    deleteLater();
}

}  // namespace zelbrin::ui
