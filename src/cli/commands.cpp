// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "demo/clock_random_source.h"
#include "demo/demo_midi_file.h"
#include "demo/demo_recording.h"
#include "demo/demo_scores.h"
#include "i18n/core_texts.h"
#include "midi/entry_choice.h"
#include "midi/error_presenter.h"
#include "midi/instruments.h"
#include "midi/midi_out.h"

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#endif

namespace zelbrin::cli {

namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
}

void printError(const QString& line) {
    print(stderr, QStringLiteral("zelbrin: %1\n").arg(line));
}

// The device list's texts, as FillDeviceList adds them.
class DeviceTexts : public midi::DeviceListControl {
public:
    void Clear() override { texts.clear(); }
    void AddItem(const std::string& text) override { texts.push_back(text); }
    // The index of the item just added: 0 after the first, -1 while the list is empty.
    int NewIndex() const override { return static_cast<int>(texts.size()) - 1; }
    // Only the texts and their positions are wanted here, so item data is dropped and reads back
    // as 0.
    std::int32_t ItemData(int) const override { return 0; }
    void SetItemData(int, std::int32_t) override {}
    std::vector<std::string> texts;
};

// Filling the list shows no box; should the services ever ask for one, it goes to stderr.
struct StderrPresenter : ErrorPresenter {
    void present(const std::string& text) override {
        printError(i18n::messageText(QString::fromStdString(text)));
    }
};

// The presenter is declared before the port built with it, and so is destroyed after it.
std::vector<std::string> deviceTexts(midi::MidiServices& services) {
    StderrPresenter presenter;
    midi::MIDI_OUT port(services, presenter);
    DeviceTexts list;
    port.FillDeviceList(list);
    // A member of a local object is not moved implicitly on return; without std::move the vector
    // would be copied.
    return std::move(list.texts);
}

// Prints the row's own number, not its position in rows, so candidates 2 and 5 appear as 2 and 5,
// the numbers the option accepts. The rows must be valid indexes into texts, as the access is
// unchecked.
QString entryLines(const std::vector<std::string>& texts, const std::vector<int>& rows,
                   const QString& indent) {
    QString lines;
    // The name is substituted last, so a %1 inside a device's name is not taken for a place
    // marker.
    for (const int row : rows)
        lines += QStringLiteral("%1%2\t%3\n")
                     .arg(indent)
                     .arg(row)
                     .arg(QString::fromStdString(texts[static_cast<std::size_t>(row)]));
    return lines;
}

std::vector<int> allRows(const std::vector<std::string>& texts) {
    std::vector<int> rows(texts.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    return rows;
}

// What chooseRow says, in the words of each list: the devices or the instruments.
struct ChoiceTexts {
    const char* kind;      // "device" or "instrument": the option is named after it
    const char* nothing;   // %1 the option
    const char* several;   // %1 the option, %2 how many
    const char* noNumber;  // %1 the option, %2 the number
    const char* noName;    // %1 the option
};
constexpr ChoiceTexts DeviceChoice{
    "device", QT_TRANSLATE_NOOP("CommandLine", "'%1': there is no device to choose from"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1' names %2 devices; give its number or more of its name:"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1': there is no device %2; the devices are:"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1' names no device; the devices are:")};
constexpr ChoiceTexts InstrumentChoice{
    "instrument", QT_TRANSLATE_NOOP("CommandLine", "'%1': there is no instrument to choose from"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1' names %2 instruments; give its number or more of its name:"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1': there is no instrument %2; the instruments are:"),
    QT_TRANSLATE_NOOP("CommandLine", "'%1' names no instrument; the instruments are:")};

QString translated(const char* text) {
    return QCoreApplication::translate("CommandLine", text);
}

std::optional<int> chooseRow(const QString& wanted, const std::vector<std::string>& texts,
                             const ChoiceTexts& words) {
    if (wanted.isEmpty()) return 0;
    const midi::EntryChoice choice = midi::chooseEntry(wanted.toStdString(), texts);
    using Outcome = midi::EntryChoice::Outcome;
    if (choice.outcome == Outcome::Chosen) return choice.index;
    const QString option = QStringLiteral("--%1 %2").arg(QLatin1String(words.kind), wanted);
    if (texts.empty()) {
        printError(translated(words.nothing).arg(option));
    } else if (choice.outcome == Outcome::Several) {
        printError(translated(words.several).arg(option, QString::number(choice.candidates.size())));
        print(stderr, entryLines(texts, choice.candidates, QStringLiteral("  ")));
    } else {
        const QString line = choice.outcome == Outcome::NoSuchNumber
                                 ? translated(words.noNumber).arg(option, wanted)
                                 : translated(words.noName).arg(option);
        printError(line);
        print(stderr, entryLines(texts, allRows(texts), QStringLiteral("  ")));
    }
    return std::nullopt;
}

// "&Swanee River" as the menu shows it: "Swanee River" ("&&" shows one ampersand); the
// access key that a language writes apart, as in "スワニー河(&S)", goes with its brackets.
QString shownCaption(const char* caption) {
    QString shown;
    QString text = i18n::demoText(caption);
    static const QRegularExpression SeparateAccessKey(QStringLiteral("\\(&[^&]\\)$"));
    text.remove(SeparateAccessKey);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
        shown += text[i];
    }
    return shown;
}

int listDemos() {
    for (const demo::DemoDefinition& definition : demo::DemoDefinitions())
        print(stdout, QStringLiteral("%1\t%2\n")
                          .arg(QString::fromUtf8(definition.name), shownCaption(definition.caption)));
    return ExitSuccess;
}

// Whether all of bytes went to file. Unbuffered, and a short write is followed by
// another: QSaveFile's commit misses a failure of its buffer's last flush (a short write
// at a file size limit gave a truncated file and success), and the write after a short
// one is the one that fails with the cause.
bool writeAll(QIODevice& file, const std::vector<std::uint8_t>& bytes) {
    const char* data = reinterpret_cast<const char*>(bytes.data());
    auto remaining = static_cast<qint64>(bytes.size());
    while (remaining > 0) {
        const qint64 written = file.write(data, remaining);
        if (written <= 0) return false;
        data += written;
        remaining -= written;
    }
    return true;
}

// How an export reaches what FILE names, symbolic links followed:
//   FILE                                 Way       why
//   a regular file, or nothing yet       Replace   a failed write must leave the old file whole
//   a FIFO, a character device           Straight  a rename would put a file in its place
//   "-"                                  Stdout    standard output, as command-line tools take it
//   a directory, a socket, a block device,
//   a loop of links, an unreadable path  Refused   nothing a MIDI file can go into
// A dangling link names nothing yet: its target is made, the link kept.
enum class Way { Replace, Straight, Stdout, Refused };
const char* const QtsDirectoryText = "Filename refers to a directory";
struct Target {
    Way way = Way::Refused;
    QString refusal;  // why, for Refused
};

Target exportTarget(const QString& name) {
    namespace fs = std::filesystem;
    if (name == QLatin1String("-")) return {Way::Stdout, {}};
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(name.toStdU16String()), error);
    switch (status.type()) {
        case fs::file_type::not_found:  // the error is the write's to tell, if any
        case fs::file_type::regular:
            return {Way::Replace, {}};
        case fs::file_type::fifo:
        case fs::file_type::character:
            return {Way::Straight, {}};
        case fs::file_type::directory:
            // QSaveFile's own words, which this command always gave for a folder, in Qt's
            // translation of them.
            return {Way::Refused, QCoreApplication::translate("QSaveFile", QtsDirectoryText)};
        case fs::file_type::socket:
            return {Way::Refused,
                    translated(QT_TRANSLATE_NOOP("CommandLine", "Filename refers to a socket"))};
        case fs::file_type::block:
            return {Way::Refused,
                    translated(QT_TRANSLATE_NOOP("CommandLine", "Filename refers to a block device"))};
        case fs::file_type::none:  // stat failed: a loop of links, a folder not searchable
            return {Way::Refused, QString::fromLocal8Bit(error.message().c_str())};
        default:
            return {Way::Refused,
                    translated(QT_TRANSLATE_NOOP("CommandLine", "Filename refers to no regular file"))};
    }
}

// Written beside the file and renamed over it once complete, so that a failure leaves the
// file as it was and nothing half-written. QSaveFile follows a symbolic link and replaces
// its target, beside the target, so the link stays; a name with other hard links becomes
// a new file, and the other names keep the old content.
bool replaceFile(const QString& name, const std::vector<std::uint8_t>& bytes, QString* error) {
    QSaveFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeAll(file, bytes) && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// Into a FIFO or a device as it is (waiting, as a shell's > does, for a FIFO's reader);
// never made: one that went since it was looked at fails rather than becoming a file.
bool writeStraight(const QString& name, const std::vector<std::uint8_t>& bytes, QString* error) {
    QFile file(name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly) &&
        writeAll(file, bytes)) {
        return true;
    }
    *error = file.errorString();
    return false;
}

bool writeStdout(const std::vector<std::uint8_t>& bytes, QString* error) {
    std::fflush(stdout);
#if defined(Q_OS_WIN)
    _setmode(_fileno(stdout), _O_BINARY);  // a text mode would make every 0A byte 0D 0A
#endif
    QFile out;
    if (out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered,
                 QFileDevice::DontCloseHandle) &&
        writeAll(out, bytes)) {
        return true;
    }
    *error = out.errorString();
    return false;
}

// Status 0 only when the whole file went where FILE names; 1 with one line otherwise.
int exportDemo(const CommandLine& line) {
    const demo::DemoDefinition* definition = demo::findDemo(line.demo.toStdString());
    if (definition == nullptr)
        return reportUsageError(
            translated(QT_TRANSLATE_NOOP("CommandLine", "unknown demo '%1'")).arg(line.demo));
    demo::ClockRandomSource random(line.seed);
    const std::vector<std::uint8_t> bytes = demo::demoMidiFile(demo::recordDemo(*definition, random));

#if defined(SIGPIPE)
    // A reader that goes before the end is a failed write, told as one, not a silent end.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const Target target = exportTarget(line.file);
    QString error = target.refusal;
    bool written = false;
    switch (target.way) {
        case Way::Replace:
            written = replaceFile(line.file, bytes, &error);
            break;
        case Way::Straight:
            written = writeStraight(line.file, bytes, &error);
            break;
        case Way::Stdout:
            written = writeStdout(bytes, &error);
            break;
        case Way::Refused:
            break;
    }
    if (written) return ExitSuccess;
    if (target.way == Way::Stdout) {
        printError(
            translated(QT_TRANSLATE_NOOP("CommandLine", "cannot write to standard output: %1")).arg(error));
    } else {
        printError(
            translated(QT_TRANSLATE_NOOP("CommandLine", "cannot write '%1': %2")).arg(line.file, error));
    }
    return ExitFailure;
}

}  // namespace

int reportUsageError(const QString& error) {
    printError(error);
    print(stderr, QStringLiteral("%1\n").arg(translated(UsageHint)));
    return ExitUsage;
}

int reportNoDisplay(const QString& reason) {
    printError(reason);
    return ExitFailure;
}

int runCommand(const CommandLine& line) {
    switch (line.action) {
        case Action::Help:
            print(stdout, helpText());
            return ExitSuccess;
        case Action::Version:
            print(stdout, versionText());
            return ExitSuccess;
        case Action::ListDemos:
            return listDemos();
        case Action::ExportDemo:
            return exportDemo(line);
        case Action::ListDevices:
        case Action::StartWindow:
            break;
    }
    return reportUsageError(
        translated(QT_TRANSLATE_NOOP("CommandLine", "nothing to do without a device or a window")));
}

int listDevices(midi::MidiServices& services) {
    const std::vector<std::string> texts = deviceTexts(services);
    if (texts.empty()) printError(translated(QT_TRANSLATE_NOOP("CommandLine", "no MIDI output device")));
    print(stdout, entryLines(texts, allRows(texts), {}));
    if (const std::string note = services.listNote(); !note.empty())
        printError(translated(QT_TRANSLATE_NOOP("CommandLine", "note: %1"))
                       .arg(i18n::messageText(QString::fromStdString(note))));
    return ExitSuccess;
}

std::optional<midi::StartRows> chooseStartRows(const CommandLine& line, midi::MidiServices& services) {
    midi::StartRows rows;
    const std::vector<std::string> instruments(midi::InstrumentNames.begin(), midi::InstrumentNames.end());
    const std::optional<int> instrument = chooseRow(line.instrument, instruments, InstrumentChoice);
    if (!instrument) return std::nullopt;
    rows.instrument = *instrument;
    if (!line.device.isEmpty()) {
        const std::optional<int> device = chooseRow(line.device, deviceTexts(services), DeviceChoice);
        if (!device) return std::nullopt;
        rows.device = *device;
    }
    return rows;
}

}  // namespace zelbrin::cli
