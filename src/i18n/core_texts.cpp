// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/core_texts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <cstring>
#include <optional>

namespace zelbrin::i18n {

namespace {

// Looked up whole: the messages of the system MIDI services (systemErrorText, the
// PipeWire note) as they write them. Only lupdate reads this list.
[[maybe_unused]] constexpr std::array WholeMessages{
    QT_TRANSLATE_NOOP("MessageBox", "The MIDI operation succeeded."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "The MIDI system did not take the message. Choose the device again, or choose another "
                      "device."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "There is no MIDI device with that number. Choose a device from the list."),
    QT_TRANSLATE_NOOP("MessageBox", "The MIDI device is not enabled."),
    QT_TRANSLATE_NOOP(
        "MessageBox",
        "The MIDI port is busy: it is open already or refused the connection. Close the program "
        "using it, or choose another."),
    QT_TRANSLATE_NOOP("MessageBox", "No MIDI device is open. Choose a device from the list."),
    QT_TRANSLATE_NOOP("MessageBox", "No MIDI driver is installed."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "There is not enough memory for the MIDI device. Close other programs and try again."),
    QT_TRANSLATE_NOOP("MessageBox", "The MIDI device does not support this operation."),
    QT_TRANSLATE_NOOP("MessageBox", "An invalid flag was passed to the MIDI services."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "An invalid parameter was passed to the MIDI services, such as a word that is no MIDI "
                      "message."),
    QT_TRANSLATE_NOOP(
        "MessageBox",
        "The MIDI port has gone since the device list was read. Reconnect it and choose it again, "
        "or restart Zelbrin."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "The built-in synthesizer found no General MIDI SoundFont. Install the package "
                      "fluid-soundfont-gm, then restart Zelbrin."),
    QT_TRANSLATE_NOOP(
        "MessageBox",
        "The JACK server of this MIDI port has shut down. Start JACK again, then choose the port "
        "again."),
    QT_TRANSLATE_NOOP(
        "MessageBox",
        "The program behind this MIDI port has closed it. Choose the port again once it runs, or "
        "choose another device."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "The synthesizer's SoundFont is damaged. Reinstall it, then restart Zelbrin."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "The built-in synthesizer's library (zelbrin-synth.so) is missing or cannot be loaded. "
                      "Reinstall Zelbrin."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "The JACK server does not answer. Once it runs again, choose the port again, or choose "
                      "another device."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "PipeWire runs, but Zelbrin uses JACK's own library, which lists none of PipeWire's "
                      "ports; start it as \"pw-jack zelbrin\" to list them"),
};

// Made with parts filled in, each %n standing for one: the services' and the output
// port's messages whose words hold a name or a number.
constexpr std::array MessagePatterns{
    QT_TRANSLATE_NOOP("MessageBox",
                      "The built-in synthesizer has no audio output (tried %1). Start a sound server, then "
                      "restart Zelbrin."),
    // The path last, where the 128-byte buffer may have cut it.
    QT_TRANSLATE_NOOP("MessageBox",
                      "The synthesizer's SoundFont is damaged. Reinstall it, then restart Zelbrin: %1"),
    QT_TRANSLATE_NOOP("MessageBox", "Unknown MIDI error code %1."),
    QT_TRANSLATE_NOOP("MessageBox",
                      "MIDI message not sent: status %1, data %2, %3 do not fit a MIDI short message."),
};

// "     with Banjo": Random Voice's instrument line, the name the list shows (General MIDI's
// own, in English) after it.
const char* const RandomInstrumentLine = QT_TRANSLATE_NOOP("Demo", "     with %1");
// The text of RandomInstrumentLine up to its %1, and the two must stay the same: demoCaption finds
// the instrument line by this prefix and cuts it off by its length. If they differed, the line
// would no longer be recognised and would stay in English.
const char* const RandomInstrumentPrefix = "     with ";

// The demos as the core defines them (demo_definitions.cpp, demo_player.cpp).
[[maybe_unused]] constexpr std::array DemoTexts{
    QT_TRANSLATE_NOOP("Demo", "&Swanee River"),
    QT_TRANSLATE_NOOP("Demo", "&Mocking Bird"),
    QT_TRANSLATE_NOOP("Demo", "&Dueling Banjos"),
    QT_TRANSLATE_NOOP("Demo", "&Polka"),
    QT_TRANSLATE_NOOP("Demo", "&Random Voice"),
    QT_TRANSLATE_NOOP("Demo", "DEMO: Swanee River"),
    QT_TRANSLATE_NOOP("Demo", "DEMO: Mockingbird Song"),
    QT_TRANSLATE_NOOP("Demo", "DEMO: Dueling Banjos"),
    QT_TRANSLATE_NOOP("Demo", "DEMO: Beer Barrel Polka"),
    QT_TRANSLATE_NOOP("Demo", "     with String Ensemble"),
    QT_TRANSLATE_NOOP("Demo", "     with Music Box & Effects"),
    QT_TRANSLATE_NOOP("Demo", "     with Banjo & Guitar"),
    QT_TRANSLATE_NOOP("Demo", "     with Accordian"),
    QT_TRANSLATE_NOOP("Demo", "CLICK HERE TO STOP DEMO"),
};

// The parts of text that pattern's %1, %2, ... stand for, in order; nothing when text was
// not made from it.
std::optional<QStringList> partsOf(const QString& text, const QString& pattern) {
    // Only one digit counts as a placeholder, so a %10 in a pattern would be read as %1 followed
    // by a literal 0.
    static const QRegularExpression Placeholder(QStringLiteral("%[1-9]"));
    // The pattern is turned into an anchored expression with one group per placeholder. "Unknown
    // MIDI error code %1." matched against "Unknown MIDI error code 7." gives the single part "7".
    QString expression = QStringLiteral("^");
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = Placeholder.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch placeholder = it.next();
        // The words between placeholders are escaped, since the patterns hold full stops and
        // parentheses, as in "(tried %1).", that have to match as themselves.
        expression += QRegularExpression::escape(pattern.mid(from, placeholder.capturedStart() - from));
        // Groups are numbered by position, not by the digit after the percent sign, so the English
        // patterns must use %1, %2, %3 in rising order. A part may also be empty.
        expression += QStringLiteral("(.*)");
        from = placeholder.capturedEnd();
    }
    expression += QRegularExpression::escape(pattern.mid(from)) + QStringLiteral("$");
    // The option lets a part run over line breaks, which the dot would otherwise not match.
    const QRegularExpressionMatch match =
        QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption).match(text);
    if (!match.hasMatch()) return std::nullopt;
    QStringList parts = match.capturedTexts();
    // The first captured text is the whole match; without it the list holds just the parts, part 0
    // for %1.
    parts.removeFirst();
    return parts;
}

}  // namespace

// Tries the whole message first, then the patterns, and falls back to the English text as it came.
QString messageText(const QString& english) {
    const QByteArray source = english.toUtf8();
    const QString whole = QCoreApplication::translate("MessageBox", source.constData());
    // translate() hands back its source text when it finds no translation, so a difference means
    // one was found. A translation equal to the English counts as none and goes on to the
    // patterns.
    if (whole != english) return whole;
    // The first pattern that fits wins, so a new pattern general enough to match another's
    // messages belongs after it.
    for (const char* pattern : MessagePatterns) {
        const std::optional<QStringList> parts = partsOf(english, QString::fromUtf8(pattern));
        if (!parts) continue;
        QString text = QCoreApplication::translate("MessageBox", pattern);
        // Each arg() call fills the lowest-numbered placeholder left, so the parts go in by number
        // even where a translation puts them in another order. For "status 144, data 60, 200" they
        // are 144, 60 and 200.
        for (const QString& part : *parts) {
            // The synthesizer's list of audio drivers it tried, when it tried none.
            text = text.arg(part == QLatin1String("none") ? QCoreApplication::translate("MessageBox", "none")
                                                          : part);
        }
        return text;
    }
    return english;
}

// The text must be spelled exactly as in the "Demo" entries above, leading spaces and ampersand
// included; otherwise it comes back untranslated.
QString demoText(const char* english) {
    return QCoreApplication::translate("Demo", english);
}

// Translates a help caption line by line, because the entries are single lines while the caption
// joins them with CR LF. A line that fits no entry keeps its English text.
QString demoCaption(const QString& english) {
    QStringList lines = english.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        const QByteArray source = line.toUtf8();
        const QString whole = QCoreApplication::translate("Demo", source.constData());
        // The whole line has to be tried before the prefix: "     with String Ensemble" starts
        // with the prefix too and has an entry of its own, which the other branch would pass over,
        // leaving its end in English.
        if (whole != line) {
            line = whole;
        } else if (line.startsWith(QLatin1String(RandomInstrumentPrefix))) {
            // The prefix is plain ASCII, so its byte count equals its length in the QString: 10
            // characters, which leaves "Banjo" of "     with Banjo".
            line = QCoreApplication::translate("Demo", RandomInstrumentLine)
                       .arg(line.mid(qsizetype(std::strlen(RandomInstrumentPrefix))));
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace zelbrin::i18n
