// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <charconv>

#include "demo/demo_scores.h"
#include "zelbrin/version.h"

namespace zelbrin::cli {

namespace {

// A row serves twice: parseCommandLine registers the names, value name and description with the
// parser, and helpText prints shown and description. QT_TRANSLATE_NOOP only marks the text for the
// catalogues, so a description stays English here and is translated at each use.
struct OptionRow {
    const char* shortName;  // nullptr: none
    // Without dashes. parseCommandLine asks for options by this same text, written out again
    // there, so a name changed here has to change in those lookups too.
    const char* longName;
    // A value name makes the parser demand a value. For export-demo it is KEY alone, since FILE
    // arrives as a positional argument; that is why shown is kept apart from the names.
    const char* valueName;  // nullptr: a flag
    // The four leading spaces of the long-only rows put their names under those that follow a
    // short form such as "-h, ".
    const char* shown;      // the option as the help shows it
    const char* description;
};

// In the order of the help and the man page.
constexpr std::array<OptionRow, 12> Options{{
    {"h", "help", nullptr, "-h, --help", QT_TRANSLATE_NOOP("CommandLine", "print this help and exit")},
    {"v", "version", nullptr, "-v, --version",
     QT_TRANSLATE_NOOP("CommandLine", "print the version and exit")},
    {nullptr, "list-devices", nullptr, "    --list-devices",
     QT_TRANSLATE_NOOP("CommandLine", "print the MIDI devices, one a line, and exit")},
    {nullptr, "device", "NAME|NUMBER", "    --device NAME|NUMBER",
     QT_TRANSLATE_NOOP("CommandLine", "start on that device instead of entry 0")},
    {nullptr, "instrument", "NUMBER|NAME", "    --instrument NUMBER|NAME",
     QT_TRANSLATE_NOOP("CommandLine", "start on that instrument (0-127) instead of 0")},
    {nullptr, "no-midi-through", nullptr, "    --no-midi-through",
     QT_TRANSLATE_NOOP("CommandLine", "light keys for the MIDI input, pass nothing on")},
    {nullptr, "channel", "N", "    --channel N",
     QT_TRANSLATE_NOOP("CommandLine", "play on MIDI channel N (1-16) instead of 1")},
    {nullptr, "octave", "N", "    --octave N",
     QT_TRANSLATE_NOOP("CommandLine", "shift the keys N octaves (-4 to 3) instead of 0")},
    {nullptr, "velocity", "N", "    --velocity N",
     QT_TRANSLATE_NOOP("CommandLine", "play with velocity N (1-127) instead of 127")},
    {nullptr, "list-demos", nullptr, "    --list-demos",
     QT_TRANSLATE_NOOP("CommandLine", "print the demos and their keys and exit")},
    {nullptr, "export-demo", "KEY", "    --export-demo KEY FILE",
     QT_TRANSLATE_NOOP("CommandLine", "write that demo as a MIDI file and exit")},
    {nullptr, "seed", "N", "    --seed N",
     QT_TRANSLATE_NOOP("CommandLine", "with --export-demo random: draw from seed N")},
}};

// Qt's own options, which QGuiApplication and QApplication take out of argv: those that
// take the next argument as their value, those that stand alone, and those written with
// '=' and their value in one. One leading '-' of "--platform" is dropped, as Qt does.
constexpr std::array<const char*, 12> ToolkitValueOptions{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "style",         "stylesheet"};
// These take no value, so the argument after one of them is still read as ours.
constexpr std::array<const char*, 2> ToolkitFlags{"reverse", "widgetcount"};
// The '=' belongs to the prefix: "style=fusion" matches here, while a bare "style" is found among
// the options that take the next argument.
constexpr std::array<const char*, 3> ToolkitJoinedOptions{"style=", "stylesheet=", "qmljsdebugger="};

// Whole-name, case-sensitive match. N is deduced, so the lists may differ in length.
template <std::size_t N>
bool among(const QString& name, const std::array<const char*, N>& names) {
    for (const char* candidate : names) {
        if (name == QLatin1String(candidate)) return true;
    }
    return false;
}

template <std::size_t N>
bool startsWithOneOf(const QString& name, const std::array<const char*, N>& prefixes) {
    for (const char* prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix))) return true;
    }
    return false;
}

// Takes Qt's options out of arguments, keeping the values of -platform, -display and
// -platformpluginpath in line. Everything after "--" is ours.
std::optional<QString> takeToolkitOptions(QStringList& arguments, CommandLine& line) {
    // value(0) yields an empty string for an empty list instead of failing, so the program's slot,
    // which the parser skips, is there in either case.
    QStringList ours{arguments.value(0)};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The "--" itself is copied too, because the parser needs it to treat what follows as
        // positional arguments even where it starts with a dash.
        if (argument == QLatin1String("--")) {
            ours += arguments.mid(i);
            break;
        }
        // A lone "-" counts as an ordinary argument, which lets it reach the export as the name
        // for standard output.
        if (!argument.startsWith(QLatin1Char('-')) || argument.size() < 2) {
            ours += argument;
            continue;
        }
        // "-platform" and "--platform" both become "platform". A value such as the "-3" of
        // "--octave -3" becomes "3", matches none of Qt's names and is kept.
        const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        if (among(name, ToolkitValueOptions)) {
            if (i + 1 >= arguments.size())
                return QCoreApplication::translate("CommandLine", "missing value after '%1'").arg(argument);
            // The next argument is taken whatever it looks like, even with a leading dash. Moving
            // i past it keeps the value out of ours, where it would turn up as an unexpected
            // argument.
            const QString& value = arguments[++i];
            if (name == QLatin1String("platform")) line.platform = value;
            if (name == QLatin1String("display")) line.display = value;
            if (name == QLatin1String("platformpluginpath")) line.platformPluginPath = value;
        } else if (!among(name, ToolkitFlags) && !startsWithOneOf(name, ToolkitJoinedOptions)) {
            // Options that are not Qt's stay in, known or not, so that the parser can report the
            // unknown ones.
            ours += argument;
        }
    }
    // Replaced only on success; after an error the caller's list is as it was.
    arguments = ours;
    return std::nullopt;
}

// The parser reports unknown names without their dashes, so they are put back by length: "x"
// becomes "-x" and "foo" becomes "--foo".
QString shownOption(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// "Missing value after '--device'." becomes "missing value after '--device'", as the
// lines of our own begin; Qt's texts in another language keep that language's capitals.
QString fromQtError(QString text) {
    if (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x3002))) text.chop(1);  // "。" too
    // This has to match Qt's source text letter for letter: translate() hands back the source when
    // no translation is found, and that equality is the test for English.
    const char* const QtsOwn = "Missing value after '%1'.";
    const bool english = QCoreApplication::translate("QCommandLineParser", QtsOwn) == QLatin1String(QtsOwn);
    if (english && !text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

QString demoKeys() {
    QStringList keys;
    for (const demo::DemoDefinition& definition : demo::DemoDefinitions())
        keys += QString::fromUtf8(definition.name);
    return keys.join(QStringLiteral(", "));
}

// Digits alone: a sign, a space or empty text gives nothing. So does a number past 64 bits:
// 18446744073709551615 is accepted, while 18446744073709551616 makes from_chars report an
// overflow.
std::optional<std::uint64_t> wholeNumber(const QString& text) {
    const QByteArray digits = text.toLatin1();
    if (digits.isEmpty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Errors leave parseCommandLine through here, so a half-filled CommandLine is dropped and not
// handed on with the message.
ParseResult failure(const QString& error) {
    return {std::nullopt, error};
}

// A whole number within lowest..highest, with an optional sign; nothing for any other text.
std::optional<int> numberWithin(const QString& text, int lowest, int highest) {
    QString digits = text;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    // One sign at most is removed; "--5" leaves "-5", which wholeNumber refuses.
    if (negative || digits.startsWith(QLatin1Char('+'))) digits.remove(0, 1);
    const std::optional<std::uint64_t> magnitude = wholeNumber(digits);
    // The cap comes before the casts to int, so neither the narrowing nor the negation can
    // overflow. It also limits what ranges can be asked for: a bound beyond 1000 either way would
    // not be reached. Within -4 to 3, "-3" gives magnitude 3 and value -3, while "-5" passes the
    // cap and fails the range check below.
    if (!magnitude || *magnitude > 1000) return std::nullopt;
    const int value = negative ? -static_cast<int>(*magnitude) : static_cast<int>(*magnitude);
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

}  // namespace

// The checks run in a fixed order and the first fault ends the parse, so one message comes back
// even when several arguments are wrong.
ParseResult parseCommandLine(const QStringList& arguments) {
    CommandLine line;
    QStringList ours = arguments;
    // Has to come before parser.parse, which knows only the rows of Options and would call Qt's
    // own options unknown. It works on the copy, not on the caller's list.
    if (const std::optional<QString> error = takeToolkitOptions(ours, line)) return failure(*error);

    QCommandLineParser parser;
    // A single dash introduces letters: "-hv" is -h and -v, and "-device" is not "--device" but
    // starts with an unknown -d.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const OptionRow& row : Options) {
        QStringList names;
        if (row.shortName != nullptr) names += QLatin1String(row.shortName);
        names += QLatin1String(row.longName);
        QCommandLineOption option(names, QCoreApplication::translate("CommandLine", row.description));
        if (row.valueName != nullptr) option.setValueName(QString::fromUtf8(row.valueName));
        parser.addOption(option);
    }
    // parse() only reports failure, where process() would print and end the program itself; the
    // message and exit status stay with the caller.
    if (!parser.parse(ours)) {
        // Parsing can also fail without an unknown name, for instance on a missing value; then
        // Qt's own text is used. Of several unknown options the first is named.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return failure(QCoreApplication::translate("CommandLine", "unknown option '%1'")
                               .arg(shownOption(unknown.first())));
        return failure(fromQtError(parser.errorText()));
    }
    // Returned before the checks below, so "--help --octave 99" still prints the help, whereas
    // "--help --foo" has already failed in the parser. With --version as well, help wins.
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = Action::Help;
        return {line, {}};
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = Action::Version;
        return {line, {}};
    }

    // At most one of the commands that print or write and end.
    QStringList commands;
    // The message names the commands in this order, not as typed. Repeating one command adds it
    // once and is no conflict.
    for (const char* name : {"list-devices", "list-demos", "export-demo"}) {
        if (parser.isSet(QLatin1String(name))) commands += QLatin1String(name);
    }
    if (commands.size() > 1)
        return failure(QCoreApplication::translate("CommandLine", "'--%1' and '--%2' cannot be used together")
                           .arg(commands[0], commands[1]));
    // Empty when no command was given, which leaves the action at StartWindow.
    const QString command = commands.value(0);
    if (command == QLatin1String("list-devices")) line.action = Action::ListDevices;
    if (command == QLatin1String("list-demos")) line.action = Action::ListDemos;

    QStringList positional = parser.positionalArguments();
    if (command == QLatin1String("export-demo")) {
        line.action = Action::ExportDemo;
        // A repeated option counts by its last value. constLast needs a list that is not empty,
        // which the isSet check behind command ensures.
        line.demo = parser.values(QStringLiteral("export-demo")).constLast();
        if (demo::findDemo(line.demo.toStdString()) == nullptr)
            return failure(QCoreApplication::translate(
                               "CommandLine", "unknown demo '%1' after '--export-demo' (the demos: %2)")
                               .arg(line.demo, demoKeys()));
        if (positional.isEmpty())
            return failure(
                QCoreApplication::translate("CommandLine", "'--export-demo %1' needs the file to write")
                    .arg(line.demo));
        // Taking FILE out leaves just the surplus for the check below: "--export-demo random
        // out.mid extra" writes to out.mid by itself, but here fails on "extra".
        line.file = positional.takeFirst();
        // An empty argument, as from an unset shell variable in quotes, still counts as
        // positional, so the list check above lets it through.
        if (line.file.isEmpty())
            return failure(
                QCoreApplication::translate("CommandLine", "'--export-demo %1' needs the file to write")
                    .arg(line.demo));
    }
    if (!positional.isEmpty())
        return failure(
            QCoreApplication::translate("CommandLine", "unexpected argument '%1'").arg(positional.first()));

    if (parser.isSet(QStringLiteral("seed"))) {
        const QString seed = parser.values(QStringLiteral("seed")).constLast();
        // Whether the option applies is settled before its value is looked at, so a bad number
        // without the random demo gets this message.
        if (line.action != Action::ExportDemo || line.demo != QLatin1String("random"))
            return failure(QCoreApplication::translate("CommandLine",
                                                       "'--seed' applies to '--export-demo random' only"));
        // Seed 0 is valid; the optional, not the number, tells a given seed from none.
        line.seed = wholeNumber(seed);
        if (!line.seed)
            return failure(
                QCoreApplication::translate(
                    "CommandLine",
                    "invalid value '%1' for '--seed': a whole number from 0 to 18446744073709551615")
                    .arg(seed));
    }

    if (parser.isSet(QStringLiteral("no-midi-through"))) {
        if (line.action != Action::StartWindow)
            return failure(QCoreApplication::translate(
                "CommandLine", "'--no-midi-through' applies only when the window starts"));
        line.midiThrough = false;
    }
    // One numeric option: its inclusive bounds and the function that stores a checked value. The
    // lambdas capture nothing, so they convert to plain function pointers and the table can be
    // constexpr.
    struct Setting {
        const char* name;
        int lowest, highest;
        void (*set)(piano::Playing&, int);
    };
    // Only the channel is converted on storing: "--channel 16" is kept as 15. The bounds here are
    // also the ones the error message shows.
    constexpr Setting settings[] = {
        {"channel", 1, 16, [](piano::Playing& p, int v) { p.channel = static_cast<std::int16_t>(v - 1); }},
        {"octave", piano::LowestOctave, piano::HighestOctave, [](piano::Playing& p, int v) { p.octave = v; }},
        {"velocity", 1, 127, [](piano::Playing& p, int v) { p.velocity = static_cast<std::int16_t>(v); }},
    };
    // Runs in table order, so with a bad channel and a bad velocity the channel is reported,
    // whichever was typed first. Settings that were not given keep the defaults of Playing.
    for (const Setting& setting : settings) {
        const QString name = QLatin1String(setting.name);
        if (!parser.isSet(name)) continue;
        const QString value = parser.values(name).constLast();
        if (line.action != Action::StartWindow)
            return failure(
                QCoreApplication::translate("CommandLine", "'--%1' applies only when the window starts")
                    .arg(name));
        const std::optional<int> number = numberWithin(value, setting.lowest, setting.highest);
        if (!number)
            return failure(QCoreApplication::translate(
                               "CommandLine", "invalid value '%1' for '--%2': a whole number from %3 to %4")
                               .arg(value, name)
                               .arg(setting.lowest)
                               .arg(setting.highest));
        setting.set(line.playing, *number);
    }
    // The words are stored unresolved; chooseStartRows matches them to entries later, once there
    // are services to list the devices.
    for (const char* name : {"device", "instrument"}) {
        if (!parser.isSet(QLatin1String(name))) continue;
        const QString value = parser.values(QLatin1String(name)).constLast();
        if (line.action != Action::StartWindow)
            return failure(
                QCoreApplication::translate("CommandLine", "'--%1' applies only when the window starts")
                    .arg(QLatin1String(name)));
        // An empty word in CommandLine means the option was not given, so accepting one here would
        // quietly start on entry 0.
        if (value.isEmpty())
            return failure(QCoreApplication::translate("CommandLine", "'--%1' needs a name or a number")
                               .arg(QLatin1String(name)));
        (QLatin1String(name) == QLatin1String("device") ? line.device : line.instrument) = value;
    }
    return {line, {}};
}

// Texts are translated when this is called, so the program's translator has to be installed by
// then to take effect.
QString helpText() {
    QString text = QCoreApplication::translate(
        "CommandLine",
        "Usage: zelbrin [OPTION]...\n"
        "  or:  zelbrin --export-demo KEY FILE [--seed N]\n"
        "A 32-key virtual MIDI piano, played with the mouse or the computer keyboard\n"
        "through the built-in General MIDI synthesizer or any ALSA or JACK MIDI port.\n");
    text += QLatin1Char('\n');
    for (const OptionRow& row : Options) {
        // The negative width pads on the right. The longest entry, "    --instrument NUMBER|NAME",
        // is exactly 28 characters, so descriptions line up after 2 + 28 + 2 = 32 columns. A
        // longer one would not be cut but would push its own description to the right; widen the
        // field with it.
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromUtf8(row.shown), -28)
                    .arg(QCoreApplication::translate("CommandLine", row.description));
    }
    text += QLatin1Char('\n');
    text += QCoreApplication::translate(
        "CommandLine",
        "A NAME picks the entry of exactly that text, else the one entry that holds it\n"
        "as a part (letters of either case); a NUMBER is the entry's number in the\n"
        "list. The demo keys are those --list-demos prints. Qt's own options, such as\n"
        "-platform and -style, go to Qt.\n"
        "\n"
        "Exit status: 0 on success; 1 when there is no display or the file cannot be\n"
        "written; 2 for a wrong option, value or name.\n");
    return text;
}

// Left untranslated, so the first line reads the same in every language for the scripts that parse
// it.
QString versionText() {
    return QStringLiteral(
               "%1 %2\n"
               "Copyright (C) %3\n"
               "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
               "This is free software: you are free to change and redistribute it.\n"
               "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(QString::fromUtf8(AppTitle), QString::fromUtf8(VersionString), QString::fromUtf8(Copyright));
}

}  // namespace zelbrin::cli
