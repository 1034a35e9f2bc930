// SPDX-License-Identifier: GPL-3.0-or-later
// The windows in every language the program speaks, English among them: each text in its
// fixed place draws whole within it (judged from the pixels the place draws, and for the
// plain labels from the font's own measure too), at the scale the run was started with
// (QT_SCALE_FACTOR 1, 1.5 and 2 are three runs of this test); the texts are the language's
// and not English; and every text the core makes in English has its translation.
#include "i18n/translations.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>

#include "demo/demo_scores.h"
#include "i18n/core_texts.h"
#include "support/headless_demo.h"
#include "support/qt_warning_guard.h"
#include "support/recording_midi_services.h"
#include "support/test_doubles.h"
#include "ui/about_window.h"
#include "ui/demo_menu.h"
#include "ui/main_window.h"
#include "ui/message_box_presenter.h"

#if ZELBRIN_HAVE_SYSTEM_SERVICES
#include "backends/system/system_midi_services.h"
#include "midi/services/result_codes.h"
#endif

using zelbrin::i18n::Translations;
using zelbrin::midi::RecordingMidiServices;
using zelbrin::ui::AboutWindow;
using zelbrin::ui::MainWindow;

namespace {

// The box around everything image shows but its ground, the colour most of its pixels have.
QRect inkOf(const QImage& drawn) {
    const QImage image = drawn.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) std::tie(ground, most) = std::pair{it.key(), it.value()};
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The help label shrinks its text until it fits with a pixel to spare: what it draws stays
// off its right and bottom edges, where a cut text would run up to them.
QString drawnWithSpare(QLabel* label) {
    const QImage image = label->grab().toImage();
    const QRect ink = inkOf(image);
    if (ink.isEmpty()) return QStringLiteral("%1 draws nothing").arg(label->objectName());
    if (ink.right() < image.width() - 1 && ink.bottom() < image.height() - 1) return {};
    return QStringLiteral("%1 (%2 x %3 device pixels) draws up to its edge (%4 x %5 drawn): \"%6\"")
        .arg(label->objectName())
        .arg(image.width())
        .arg(image.height())
        .arg(ink.right() + 1)
        .arg(ink.bottom() + 1)
        .arg(label->text());
}

// A label that draws its text at its own size: what it draws is as large as the same text
// drawn in the same face with room to spare, in device pixels; a text cut by its place is
// smaller.
QString drawnWhole(QLabel* label) {
    const QImage shown = label->grab().toImage();
    const QRect ink = inkOf(shown);
    const qreal scale = shown.devicePixelRatio();
    const QRect room = label->contentsRect();
    const bool wraps = label->wordWrap();
    const QSize free(wraps ? room.width() : room.width() * 4 + 200, room.height() * 4 + 200);
    QImage alone((QSizeF(free) * scale).toSize(), QImage::Format_RGB32);
    alone.setDevicePixelRatio(scale);
    alone.fill(Qt::white);
    {
        QPainter painter(&alone);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), free),
                         Qt::AlignLeft | Qt::AlignTop | (wraps ? Qt::TextWordWrap : 0), label->text());
    }
    const QRect whole = inkOf(alone);
    // At a fractional scale a place's edge falls inside a device pixel, which either side may
    // shade: a pixel less is rounding, a cut takes more.
    const int rounding = scale == std::floor(scale) ? 0 : 1;
    if (!ink.isEmpty() && ink.width() + rounding >= whole.width() &&
        ink.height() + rounding >= whole.height())
        return {};
    return QStringLiteral("%1 draws %2 x %3 device pixels of the %4 x %5 its text takes: \"%6\"")
        .arg(label->objectName())
        .arg(ink.width())
        .arg(ink.height())
        .arg(whole.width())
        .arg(whole.height())
        .arg(label->text());
}

// A plain label's text as its font lays it out, against the label's room.
QString measuredWithin(const QLabel* label) {
    const QRect room = label->contentsRect();
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    const QRect needed = label->fontMetrics().boundingRect(room, flags, label->text());
    if (needed.width() <= room.width() && needed.height() <= room.height()) return {};
    return QStringLiteral("%1 needs %2 x %3, has %4 x %5: \"%6\"")
        .arg(label->objectName())
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height())
        .arg(label->text());
}

QString withoutAccessKey(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.section(QLatin1Char('\t'), 0, 0);
}

// A draw of Random Voice that names the longest instrument it can draw, "Electric Clean
// Guitar" (program 27).
struct LongestNameRandom : zelbrin::demo::RandomSource {
    void reseedFromClock() override {}
    float next() override { return 27.5f / 127.0f; }
};

#if ZELBRIN_HAVE_SYSTEM_SERVICES
// Every text the system services give: the codes they use and one they do not.
std::vector<std::string> serviceTexts() {
    namespace result = zelbrin::midi::result;
    std::vector<std::string> texts;
    for (const zelbrin::midi::MidiResult code : {result::NoError,          result::Error,
                                                 result::BadDeviceId,      result::NotEnabled,
                                                 result::Allocated,        result::InvalidHandle,
                                                 result::NoDriver,         result::NoMemory,
                                                 result::NotSupported,     result::InvalidFlag,
                                                 result::InvalidParam,     result::DeviceGone,
                                                 result::NoAudio,          result::NoSoundFont,
                                                 result::ServerGone,       result::PeerGone,
                                                 result::SoundFontDamaged, result::ServerNotResponding,
                                                 result::NoSynthesizer,    zelbrin::midi::MidiResult{200}})
        texts.push_back(zelbrin::midi::systemErrorText(code, {"PulseAudio", "ALSA", "JACK"},
                                                       "/usr/share/sounds/sf2/FluidR3_GM.sf2"));
    texts.push_back(zelbrin::midi::systemErrorText(result::NoAudio, {}));
    texts.push_back(zelbrin::midi::systemErrorText(result::SoundFontDamaged, {}));
    return texts;
}
#endif

// The texts the boxes show, as the core and the window hand them over.
std::vector<std::string> boxTexts() {
    std::vector<std::string> texts{"Closing Previous Instance",
                                   "MIDI message not sent: status 144, data 200, 127 do not fit a MIDI "
                                   "short message."};
#if ZELBRIN_HAVE_SYSTEM_SERVICES
    for (const std::string& text : serviceTexts()) texts.push_back(text);
#endif
    return texts;
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Translations> translations_;

    // The language of each test row, installed into the application as the program does.
    void speak(const QString& language) {
        if (translations_) translations_->remove();
        translations_ = std::make_unique<Translations>(language);
        translations_->install();
        QVERIFY2(language.isEmpty() || translations_->loaded(), qPrintable(language));
    }

    static void languageRows() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QString();
        for (const QString& language : zelbrin::i18n::spokenLanguages())
            QTest::newRow(qPrintable(language)) << language;
    }

private slots:
    void cleanup() {
        if (translations_) translations_->remove();
        translations_.reset();
        if (AboutWindow::current()) AboutWindow::current()->close();
    }

    void mainWindowTextsFitTheirPlaces_data() { languageRows(); }
    void mainWindowTextsFitTheirPlaces() {
        QFETCH(QString, language);
        speak(language);
        RecordingMidiServices services;
        services.addPort("Port A");
        zelbrin::testing::RecordingPresenter presenter;
        MainWindow window(services, presenter);
        window.startUp();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* help = window.findChild<QLabel*>(QStringLiteral("lblHelp"));
        QCOMPARE(drawnWithSpare(help), QString());
        // The captions over the lists, each as wide as its list at most.
        for (const auto& [caption, list] :
             {std::pair{"Label1", "List1"}, std::pair{"Label2", "lst_sound_list"}}) {
            auto* label = window.findChild<QLabel*>(QLatin1String(caption));
            const QWidget* below = window.findChild<QWidget*>(QLatin1String(list));
            QCOMPARE(measuredWithin(label), QString());
            QVERIFY2(label->geometry().right() <= below->geometry().right(), qPrintable(label->text()));
        }
        // The menu bar's captions, and the state at its right end beside them.
        QMenuBar* bar = window.menuBar();
        auto* state = window.findChild<QLabel*>(QStringLiteral("lblPlaying"));
        QCOMPARE(drawnWhole(state), QString());
        for (QAction* item : bar->actions()) {
            const QRect place = bar->actionGeometry(item);
            QVERIFY2(place.right() < state->geometry().left(), qPrintable(item->text()));
            QVERIFY2(bar->fontMetrics().horizontalAdvance(withoutAccessKey(item->text())) <= place.width(),
                     qPrintable(item->text()));
        }
        QCOMPARE(window.centralWidget()->size(), QSize(776, 376));
        if (!language.isEmpty()) {
            QVERIFY(help->text() != QLatin1String("1. Select Device\n2. Select Instrument\n"
                                                  "3. Play notes with Mouse or with\n"
                                                  "   noted Computer Keyboard key"));
            QVERIFY(window.mnuexit()->text() != QLatin1String("E&xit"));
        }

        // Each demo's caption, as the help label shows it while the demo plays.
        zelbrin::testing::ScriptedSleeper sleeper;
        LongestNameRandom random;
        window.demoMenu().useSleeper(&sleeper);
        window.demoMenu().useRandomSource(&random);
        for (QAction* item : window.demoItems()) {
            QString drawn = QStringLiteral("not played");
            QString caption;
            sleeper.count = 0;
            sleeper.onSleep = [&](int n) {
                if (n != 1) return;
                caption = help->text();
                drawn = drawnWithSpare(help);
                window.onHelpLabelClick();
            };
            item->trigger();
            QCOMPARE(drawn, QString());
            QCOMPARE(caption.count(QLatin1Char('\n')), 2);
            if (!language.isEmpty())
                QVERIFY2(!caption.contains(QLatin1String("CLICK HERE")), qPrintable(caption));
        }
    }

    // With no device at all, the list says so within its row.
    void noDeviceNoticeFitsItsRow_data() { languageRows(); }
    void noDeviceNoticeFitsItsRow() {
        QFETCH(QString, language);
        speak(language);
        RecordingMidiServices services;
        services.setMapper(std::nullopt);
        zelbrin::testing::RecordingPresenter presenter;
        MainWindow window(services, presenter);
        window.startUp();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
        QCOMPARE(list->count(), 1);
        const QListWidgetItem* notice = list->item(0);
        // Qt leaves a margin of a focus frame and a pixel on either side of an entry's text.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int room = list->visualItemRect(notice).width() - 2 * margin;
        QVERIFY2(list->fontMetrics().horizontalAdvance(notice->text()) <= room, qPrintable(notice->text()));
        if (!language.isEmpty()) QVERIFY(notice->text() != QLatin1String("(no MIDI output device)"));
    }

    void aboutWindowTextsFitTheirPlaces_data() { languageRows(); }
    void aboutWindowTextsFitTheirPlaces() {
        QFETCH(QString, language);
        speak(language);
        AboutWindow* window = AboutWindow::showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        for (const char* name : {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer"}) {
            auto* label = window->findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(measuredWithin(label), QString());
            QCOMPARE(drawnWhole(label), QString());
        }
        auto* ok = window->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        QVERIFY(ok->fontMetrics().horizontalAdvance(ok->text()) < ok->width());
        QCOMPARE(window->size(), QSize(382, 237));
        if (!language.isEmpty()) {
            QVERIFY2(!window->findChild<QLabel*>(QStringLiteral("lblDescription"))
                          ->text()
                          .contains(QLatin1String("sound board")),
                     qPrintable(language));
            QVERIFY(window->windowTitle() != QLatin1String("About Zelbrin"));
        }
    }

    // Each box the program shows: its text in the language, whole in the box, the box on
    // the screen.
    void boxTextsFitTheirBoxes_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("english");
        const std::vector<std::string> texts = boxTexts();
        for (const QString& language : QStringList{QString()} + zelbrin::i18n::spokenLanguages()) {
            for (std::size_t i = 0; i < texts.size(); ++i) {
                QTest::addRow("%s, box %zu", language.isEmpty() ? "en" : qPrintable(language), i)
                    << language << QString::fromStdString(texts[i]);
            }
        }
    }
    void boxTextsFitTheirBoxes() {
        QFETCH(QString, language);
        QFETCH(QString, english);
        speak(language);
        zelbrin::ui::MessageBoxPresenter presenter;
        QString shown, drawn = QStringLiteral("no box"), measured;
        QRect box, screen;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* up = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (up == nullptr || !up->isVisible()) return;
            auto* label = up->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            shown = label->text();
            drawn = drawnWhole(label);
            measured = measuredWithin(label);
            box = up->frameGeometry();
            screen = up->screen()->availableGeometry();
            up->accept();
        });
        poll.start(10);
        presenter.present(english.toStdString());
        QCOMPARE(drawn, QString());
        QCOMPARE(measured, QString());
        QVERIFY(screen.contains(box));
        if (language.isEmpty())
            QCOMPARE(shown, english);
        else
            QVERIFY2(shown != english, qPrintable(shown));
    }

    // Every caption line of every demo, each with a translation of its own in each language
    // (the translators' own answer: empty where a message is missing).
    void demoTextsHaveTheirTranslations_data() {
        QTest::addColumn<QString>("language");
        for (const QString& language : zelbrin::i18n::spokenLanguages())
            QTest::newRow(qPrintable(language)) << language;
    }
    void demoTextsHaveTheirTranslations() {
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("zelbrin_") + language, QStringLiteral(":/i18n")));
        for (const zelbrin::demo::DemoDefinition& demo : zelbrin::demo::DemoDefinitions()) {
            for (const char* text : {demo.caption, demo.titleLine})
                QVERIFY2(!translator.translate("Demo", text).isEmpty(), text);
            if (!demo.randomProgram)
                QVERIFY2(!translator.translate("Demo", demo.instrumentLine).isEmpty(), demo.instrumentLine);
        }
        QVERIFY(!translator.translate("Demo", "CLICK HERE TO STOP DEMO").isEmpty());
    }
};

ZELBRIN_QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
