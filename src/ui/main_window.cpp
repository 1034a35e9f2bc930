// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>

#include "i18n/core_texts.h"
#include "instance/instance_channel.h"
#include "midi/instruments.h"
#include "midi/midi_bytes.h"
#include "ui/about_window.h"
#include "ui/app_icon.h"
#include "ui/choice_list.h"
#include "ui/demo_menu.h"
#include "ui/device_choice.h"
#include "ui/dialog_font.h"
#include "ui/help_label.h"
#include "ui/input_link.h"
#include "ui/key_looks.h"
#include "ui/piano_key.h"
#include "ui/state_label.h"
#include "ui/twips.h"

namespace zelbrin::ui {

namespace {

const char* const WindowTitle = "MIDI Zelbrin by Orvad";
// The box translates it, as every text the port shows.
const char* const HandoverMessage = QT_TRANSLATE_NOOP("MessageBox", "Closing Previous Instance");

constexpr int ClientWidthTwips = 11640;
constexpr int ClientHeightTwips = 5640;

const QColor Background(128, 128, 128);
const QColor LabelBackground(192, 192, 255);

QFont windowFont() {
    return dialogFont(8.25, true);
}

void paintBackground(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

piano::KeyEventData keyEventData(const QKeyEvent* event) {
    piano::KeyEventData data;
    data.scanCode = event->nativeScanCode();
    data.keysym = event->nativeVirtualKey();
    const QString text = event->text();
    if (!text.isEmpty()) data.text = text.toUcs4().value(0);
    data.toolkitKey = event->key();
    data.keypad = event->modifiers().testFlag(Qt::KeypadModifier);
#if defined(Q_OS_WIN)
    // Windows' natives are its scan code and virtual-key code.
    return piano::windowsKeyEventData(data.scanCode, data.keysym, data.text, data.toolkitKey, data.keypad);
#else
    return data;
#endif
}

// The playing key of a key event. A press with Alt, Ctrl or Meta is none (Alt+letter
// opens menus); a release counts whatever is held by then, so that a pedal pressed
// before Ctrl still comes up.
piano::PlayingKey playingKeyOf(const QKeyEvent& event) {
    using piano::PlayingKey;
    if (event.type() == QEvent::KeyPress &&
        (event.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        return PlayingKey::None;
    switch (event.key()) {
        case Qt::Key_Space:
            return PlayingKey::Sustain;
        case Qt::Key_PageUp:
            return PlayingKey::OctaveUp;
        case Qt::Key_PageDown:
            return PlayingKey::OctaveDown;
        case Qt::Key_Up:
            return PlayingKey::VelocityUp;
        case Qt::Key_Down:
            return PlayingKey::VelocityDown;
        case Qt::Key_Escape:
            return PlayingKey::AllNotesOff;
        default:
            return PlayingKey::None;
    }
}

QString signedNumber(int n) {
    return n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n);
}

// A caption whose access key is its digit at place (from 0).
QString numberCaption(const QString& number, qsizetype place) {
    QString caption = number;
    caption.insert(place, QLatin1Char('&'));
    return caption;
}

}  // namespace

MainWindow::MainWindow(midi::MidiServices& services, ErrorPresenter& presenter, QString instanceFolder)
    : presenter_(presenter),
      boxes_(presenter),
      services_(services),
      port_(services, boxes_),
      cmd_(port_),
      pressed_(this),
      piano_(pressed_, *this, cmd_),
      input_(pressed_, port_),
      instanceFolder_(std::move(instanceFolder)) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QString::fromUtf8(WindowTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(zelbrinWindowIcon());
    setFont(windowFont());
    buildWindow();
    looks_ = new KeyLooks(pressed_, key_, this);
    buildMenus();
    piano_.setObserver(this);
    playingChanged();
    demoMenu_ = std::make_unique<DemoMenu>(*this);
    if (midi::MidiInputServices* input = services.input()) inputLink_ = new InputLink(*input, input_, this);
}

MainWindow::~MainWindow() {
    // The services' threads stop calling in before the parts they reach go.
    delete inputLink_;
    delete devices_;
}

void MainWindow::buildWindow() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(twips(ClientWidthTwips), twips(ClientHeightTwips));
    paintBackground(client, Background);
    setCentralWidget(client);
    // The window takes exactly the size of the client area plus the menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    lblHelp_ = new HelpLabel(client);
    lblHelp_->setObjectName(QStringLiteral("lblHelp"));
    lblHelp_->setGeometry(twipsRect(135, 0, 3075, 960));
    paintBackground(lblHelp_, LabelBackground);
    connect(lblHelp_, &HelpLabel::clicked, this, &MainWindow::onHelpLabelClick);

    auto makeCaption = [client](const char* name, const QString& caption, int left) {
        auto* label = new QLabel(caption, client);
        label->setObjectName(QString::fromUtf8(name));
        label->move(twips(left), 0);
        paintBackground(label, LabelBackground);
        label->adjustSize();  // the label sizes itself to its caption
        return label;
    };
    Label1_ = makeCaption("Label1", tr("MIDI Device"), 3360);
    Label2_ = makeCaption("Label2", tr("Instrument"), 9360);

    List1_ = new ChoiceList(client);
    List1_->setObjectName(QStringLiteral("List1"));
    List1_->setGeometry(twipsRect(3360, 240, 2835, 645));
    List1_->setAccessibleName(Label1_->text());
    lst_sound_list_ = new ChoiceList(client);
    lst_sound_list_->setObjectName(QStringLiteral("lst_sound_list"));
    lst_sound_list_->setGeometry(twipsRect(9360, 240, 2175, 5325));
    lst_sound_list_->setAccessibleName(Label2_->text());
    Label1_->setBuddy(List1_);
    Label2_->setBuddy(lst_sound_list_);

    devices_ = new DeviceChoice(*List1_, port_, services_, [this] { sendInstrument(); });
    connect(List1_, &ChoiceList::choiceClick, devices_, &DeviceChoice::onClick);
    connect(lst_sound_list_, &ChoiceList::choiceClick, this, &MainWindow::onSoundListClick);
    for (ChoiceList* list : {List1_, lst_sound_list_}) {
        connect(list, &ChoiceList::listKeyDown, this, [this](QKeyEvent* event) {
            // The key's release may reach the piano, which never saw it pressed.
            keyCodes_.pressElsewhere(keyEventData(event));
            // Space and Esc keep their meaning in a list (the release of Space reaches
            // the piano, which lifts the pedal); the moves are the list's own.
            if (!ChoiceList::movesTheChoice(*event)) piano_.PlayingKeyDown(playingKeyOf(*event));
            if (!ChoiceList::keepsTheFocus(*event)) piano_.ListKeyDown();
        });
        connect(list, &ChoiceList::listMouseDown, this, [this] { piano_.ListMouseDown(); });
    }

    // White keys first, so that each black key lies above its white neighbours and
    // takes the mouse where they overlap.
    for (piano::KeyColour colour : {piano::KeyColour::White, piano::KeyColour::Black}) {
        for (const piano::KeyInfo& info : piano::KeyTable) {
            if (info.colour != colour) continue;
            auto* key = new PianoKey(info, client);
            key_[static_cast<std::size_t>(info.index)] = key;
            connect(key, &PianoKey::mouseDown, this, [this, key](piano::KeyIndex k, QPoint at) {
                piano_.MouseDown(k, {at.y(), key->height()});
            });
            connect(key, &PianoKey::mouseMove, this,
                    [this, key](piano::KeyIndex, QPoint at) { onKeyMouseMove(*key, at); });
            connect(key, &PianoKey::mouseUp, this, [this](piano::KeyIndex k) { piano_.MouseUp(k); });
            connect(key, &PianoKey::keyDown, this, &MainWindow::onKeyDown);
            connect(key, &PianoKey::keyUp, this, &MainWindow::onKeyUp);
        }
    }

    // Tab order: List1, lst_sound_list, then the piano as one stop, key 0, where the
    // keyboard plays it (any key passes its focus there); the labels take no focus.
    QWidget::setTabOrder(List1_, lst_sound_list_);
    QWidget::setTabOrder(lst_sound_list_, key_[0]);
    for (std::size_t k = 1; k < key_.size(); ++k) key_[k]->setFocusPolicy(Qt::NoFocus);
}

void MainWindow::buildMenus() {
    QMenuBar* bar = menuBar();
    mnuabout_ = bar->addAction(tr("About"));
    mnuabout_->setObjectName(QStringLiteral("mnuabout"));
    mnuabout_->setMenuRole(QAction::NoRole);
    connect(mnuabout_, &QAction::triggered, this, &MainWindow::onAboutClick);

    mnuDemo_ = bar->addMenu(tr("&Demo"));
    mnuDemo_->setObjectName(QStringLiteral("mnuDemo"));
    mnuDemo_->menuAction()->setObjectName(QStringLiteral("mnuDemoAction"));
    connect(mnuDemo_, &QMenu::aboutToShow, this, &MainWindow::onDemoMenuOpened);
    for (std::size_t i = 0; i < demo::DemoCount; ++i) {
        const demo::DemoDefinition& definition = demo::DemoDefinitions()[i];
        demoItems_[i] = mnuDemo_->addAction(i18n::demoText(definition.caption));
        demoItems_[i]->setObjectName(QString::fromUtf8(definition.menuItem));
    }

    // Not in a menu: a shortcut of the window's own, on only while a demo plays.
    escStopsDemo_ = new QAction(this);
    escStopsDemo_->setShortcut(Qt::Key_Escape);
    escStopsDemo_->setShortcutContext(Qt::WindowShortcut);
    escStopsDemo_->setEnabled(false);
    addAction(escStopsDemo_);
    connect(escStopsDemo_, &QAction::triggered, this, &MainWindow::onHelpLabelClick);

    buildKeysMenu();

    mnuexit_ = bar->addAction(tr("E&xit"));
    mnuexit_->setObjectName(QStringLiteral("mnuexit"));
    mnuexit_->setMenuRole(QAction::NoRole);
    connect(mnuexit_, &QAction::triggered, this, &MainWindow::onExitClick);
}

void MainWindow::buildKeysMenu() {
    mnuKeys_ = menuBar()->addMenu(tr("&Keys"));
    mnuKeys_->setObjectName(QStringLiteral("mnuKeys"));
    mnuKeys_->menuAction()->setObjectName(QStringLiteral("mnuKeysAction"));

    // Each sub-menu's items are checkable and exclusive; each item's data is its value.
    auto addChoices = [this](const QString& title, const char* name) {
        QMenu* menu = mnuKeys_->addMenu(title);
        menu->setObjectName(QString::fromLatin1(name));
        return std::pair{menu, new QActionGroup(menu)};
    };
    auto addChoice = [](std::pair<QMenu*, QActionGroup*> into, const QString& caption, int value) {
        QAction* item = into.first->addAction(caption);
        item->setCheckable(true);
        item->setData(value);
        into.second->addAction(item);
        return item;
    };

    const auto octaves = addChoices(tr("&Octave"), "mnuOctave");
    for (int octave = piano::LowestOctave; octave <= piano::HighestOctave; ++octave) {
        const QString number = signedNumber(octave);
        QAction* item = addChoice(octaves, numberCaption(number, number.size() - 1), octave);
        octaveItems_[static_cast<std::size_t>(octave - piano::LowestOctave)] = item;
        connect(item, &QAction::triggered, this, [this, octave] { piano_.SetOctave(octave); });
    }
    const auto velocities = addChoices(tr("&Velocity"), "mnuVelocity");
    for (std::size_t i = 0; i < piano::VelocityLevels.size(); ++i) {
        const std::int16_t velocity = piano::VelocityLevels[i];
        const QString number = QString::number(velocity);
        // 16 to 96 by their first digit, 112 and 127 by their last: eight keys of their own.
        QAction* item = addChoice(velocities, numberCaption(number, velocity > 100 ? 2 : 0), velocity);
        velocityItems_[i] = item;
        connect(item, &QAction::triggered, this, [this, velocity] { piano_.SetVelocity(velocity); });
    }
    const auto channels = addChoices(tr("&Channel"), "mnuChannel");
    for (std::int16_t channel = 0; channel < 16; ++channel) {
        const QString number = QString::number(channel + 1);
        // By the last digit: 11 to 16 share theirs with 1 to 6, and the key goes round them.
        QAction* item = addChoice(channels, numberCaption(number, number.size() - 1), channel);
        channelItems_[static_cast<std::size_t>(channel)] = item;
        connect(item, &QAction::triggered, this, [this, channel] { onChannelChosen(channel); });
    }

    mnuKeys_->addSeparator();
    // The keys are named after a tab, where a menu shows shortcuts: they are the piano's
    // own keys rather than shortcuts of the window, so a list keeps its moves.
    mnuSustain_ = mnuKeys_->addAction(tr("&Sustain\tSpace"));
    mnuSustain_->setObjectName(QStringLiteral("mnuSustain"));
    mnuSustain_->setCheckable(true);
    connect(mnuSustain_, &QAction::triggered, this, [this] { piano_.ToggleSustain(); });
    mnuVelocityByPosition_ = mnuKeys_->addAction(tr("Velocity by &Position"));
    mnuVelocityByPosition_->setObjectName(QStringLiteral("mnuVelocityByPosition"));
    mnuVelocityByPosition_->setCheckable(true);
    connect(mnuVelocityByPosition_, &QAction::triggered, this,
            [this](bool on) { piano_.SetVelocityFromPosition(on); });
    mnuGlide_ = mnuKeys_->addAction(tr("&Glide"));
    mnuGlide_->setObjectName(QStringLiteral("mnuGlide"));
    mnuGlide_->setCheckable(true);
    connect(mnuGlide_, &QAction::triggered, this, [this](bool on) { piano_.SetGlide(on); });
    mnuKeys_->addSeparator();
    mnuAllNotesOff_ = mnuKeys_->addAction(tr("&All Notes Off\tEsc"));
    mnuAllNotesOff_->setObjectName(QStringLiteral("mnuAllNotesOff"));
    connect(mnuAllNotesOff_, &QAction::triggered, this, [this] { piano_.AllNotesOff(); });

    // The state at a glance, at the bar's right end; as tall as the bar's own captions,
    // so the window keeps its size.
    lblPlaying_ = new StateLabel(menuBar());
    lblPlaying_->setObjectName(QStringLiteral("lblPlaying"));
    lblPlaying_->setContentsMargins(0, 0, 6, 0);
    menuBar()->setCornerWidget(lblPlaying_, Qt::TopRightCorner);
}

void MainWindow::startUp(midi::StartRows rows) {
    initialize();
    if (exiting_) return;
    boxes_.beginStartUp();
    load(rows);
    boxes_.endStartUp();
    if (exiting_) return;
    show();
    List1_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::initialize() {
    if (!instanceFolder_.isEmpty()) {
        channel_ = std::make_unique<instance::InstanceChannel>(instanceFolder_);
        connect(channel_.get(), &instance::InstanceChannel::closeRequested, this, &MainWindow::close);
        if (!channel_->claim()) {
            presenter_.present(HandoverMessage);
            // Asked to end inside the box: the running copy stays.
            if (!exiting_) channel_->handOver();
        }
    }
    ShowHelp();
}

void MainWindow::load(midi::StartRows rows) {
    // From before the fill, so that no change is missed: each is read once start-up is
    // done. The fill opens the MIDI input's ports.
    devices_->followSystem();
    if (inputLink_ != nullptr) inputLink_->listen();
    // Filling raises no Click: the selections below do, once each.
    devices_->fill();
    {
        const QSignalBlocker blockSounds(lst_sound_list_);
        FillInstrumentList();
    }
    port_.CloseMidiOut();
    port_.OpenMidiOut(0);
    lst_sound_list_->selectRow(rows.instrument);
    if (ListDeviceControl::hasDevice(List1_->item(rows.device))) List1_->selectRow(rows.device);
}

void MainWindow::FillInstrumentList() {
    for (const char* name : midi::InstrumentNames) lst_sound_list_->addItem(QString::fromUtf8(name));
}

void MainWindow::ShowHelp() {
    setHelpCaption(defaultHelpText());
}

QString MainWindow::defaultHelpText() {
    return tr(
        "1. Select Device\n"
        "2. Select Instrument\n"
        "3. Play notes with Mouse or with\n"
        "   noted Computer Keyboard key");
}

void MainWindow::setHelpCaption(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblHelp_->setText(shown);
    lblHelp_->setAccessibleName(shown);
}

QString MainWindow::helpCaption() const {
    return lblHelp_->text();
}

QString MainWindow::instrumentText(int index) const {
    const QListWidgetItem* item = lst_sound_list_->item(index);
    return item ? item->text() : QString();
}

int MainWindow::chosenInstrument() const {
    return lst_sound_list_->currentRow();
}

void MainWindow::onSoundListClick() {
    sendInstrument();
}

void MainWindow::sendInstrument() {
    // Start-up's own sends to a device whose open has just failed: its box has told why
    // nothing sounds, and a box per message would only say that no device is open. A
    // later send, the user's, still shows its box.
    if (boxes_.startingUp() && port_.hMidiOut() == 0) return;
    const int program = chosenInstrument();
    if (program >= 0)
        cmd_.ProgramChange(piano_.playing().channel, midi::PlayBank, static_cast<std::int16_t>(program));
}

void MainWindow::onChannelChosen(std::int16_t channel) {
    if (channel == piano_.playing().channel) return;
    piano_.SetChannel(channel);
    // What the instrument list shows is what the new channel plays.
    sendInstrument();
}

void MainWindow::onKeyDown(QKeyEvent* event) {
    // A held key repeats its press; the piano finds the key pressed and sends nothing.
    piano_.KeyDown(keyCodes_.press(keyEventData(event)));
    piano_.PlayingKeyDown(playingKeyOf(*event));
}

void MainWindow::onKeyUp(QKeyEvent* event) {
    // X11 sends auto-repeat as release+press pairs; only the real release counts.
    if (event->isAutoRepeat()) return;
    if (const std::optional<std::int16_t> code = keyCodes_.release(keyEventData(event))) piano_.KeyUp(*code);
    piano_.PlayingKeyUp(playingKeyOf(*event));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    piano_.PlayingKeyDown(playingKeyOf(*event));
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) piano_.PlayingKeyUp(playingKeyOf(*event));
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::onKeyMouseMove(const PianoKey& pressed, QPoint at) {
    if (!piano_.playing().glide) return;
    QWidget* client = centralWidget();
    const QPoint inClient = pressed.mapTo(client, at);
    // The topmost key there: a black key over its white neighbours.
    const auto* under = qobject_cast<const PianoKey*>(client->childAt(inClient));
    if (under == nullptr) return piano_.MouseGlide(piano::NoKey);
    piano_.MouseGlide(under->index(), {under->mapFrom(client, inClient).y(), under->height()});
}

void MainWindow::releaseHeldComputerKeys() {
    // Each as its own key-up, so the piano's rules (and the demo lock) apply as for a
    // real release; the pedal, whose release would not come either, goes up too.
    for (const std::int16_t code : keyCodes_.releaseAll()) piano_.KeyUp(code);
    piano_.SustainUp();
}

void MainWindow::playingChanged() {
    const piano::Playing& playing = piano_.playing();
    for (QAction* item : octaveItems_) item->setChecked(item->data().toInt() == playing.octave);
    for (QAction* item : velocityItems_) item->setChecked(item->data().toInt() == playing.velocity);
    for (QAction* item : channelItems_) item->setChecked(item->data().toInt() == playing.channel);
    mnuSustain_->setChecked(piano_.Sustained());
    mnuVelocityByPosition_->setChecked(playing.velocityFromPosition);
    mnuGlide_->setChecked(playing.glide);
    const QString shown = tr("Octave %1   Velocity %2   Channel %3")
                              .arg(signedNumber(playing.octave))
                              .arg(playing.velocity)
                              .arg(playing.channel + 1);
    lblPlaying_->showText(shown);
    lblPlaying_->setAccessibleName(shown);
    input_.setOctave(playing.octave);
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) releaseHeldComputerKeys();
    QMainWindow::changeEvent(event);
}

void MainWindow::keySet(piano::KeyIndex k, bool pressed) {
    if (inputLink_ != nullptr && inputLink_->playing()) return looks_->drawByNextFrame(k, pressed);
    looks_->drawNow(k);
}

void MainWindow::focusFirstKey() {
    key_[0]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::onAboutClick() {
    AboutWindow::showAbout();
}

void MainWindow::setEscStopsDemo(bool on) {
    escStopsDemo_->setEnabled(on);
}

// The demo player decides what a stop request and the Demo menu's opening do.
void MainWindow::onHelpLabelClick() {
    demoMenu_->player().requestStop();
}

void MainWindow::onDemoMenuOpened() {
    demoMenu_->player().onDemoMenuOpened();
}

void MainWindow::onExitClick() {
    // The stop and the close may run twice (hiding the window can raise another close
    // request); the program still ends once.
    const bool again = exiting_;
    exiting_ = true;
    // The exit's first step is the help label's stop request.
    demoMenu_->player().requestStop();
    // Whatever was interrupted to get here (a demo step, a start-up box) may go on for a
    // moment before it sees the exit: from now on it can neither sound nor show.
    port_.ShutDown();
    if (again) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this) window->hide();
    }
    hide();
    emit ended();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    onExitClick();
    event->accept();
}

}  // namespace zelbrin::ui
