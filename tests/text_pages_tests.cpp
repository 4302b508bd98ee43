// SPDX-License-Identifier: GPL-2.0-or-later
// The help and maker pages on the headless machine: what the screen shows,
// the wait for Esc, where the page files are found, the errors through the
// title menu, and the two page files the game ships.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless/headless_host.h"
#include "headless/screen_text.h"
#include "services/machine_host.h"
#include "services/machine_probe.h"
#include "services/pc_keys.h"
#include "services/run_time_error.h"
#include "shell/text_pages.h"
#include "shell/title_menu.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

const std::string kF1 = ExtendedKey(kPcScanF1);
const std::string kF2 = ExtendedKey(kPcScanF2);
const std::string kEnter = PcCharacterKey(kPcEnter);
const std::string kEscape = PcCharacterKey(kPcEscape);
const std::string kBlankRow(80, ' ');

// Each test works in a fresh directory of its own, made the working one.
class TextPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        CloseAllTextFiles();
        SetGraphicsMode();
        previousDirectory_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "zirk-text-page-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directory(root_ / "work");
        fs::current_path(root_ / "work");
    }
    void TearDown() override {
        CloseAllTextFiles();
        fs::current_path(previousDirectory_);
        fs::remove_all(root_);
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    fs::path previousDirectory_;
    fs::path root_;  // holds work/, the working directory
};

std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

std::string NumberedLine(int n) { return "Zeile " + std::to_string(n) + " der Seite"; }

std::string NumberedFile(int lineCount) {
    std::string bytes;
    for (int n = 1; n <= lineCount; ++n) bytes += NumberedLine(n) + "\r\n";
    return bytes;
}

void ExpectRowsBlank(int firstRow, int lastRow) {
    for (int row = firstRow; row <= lastRow; ++row) EXPECT_EQ(TextRow(row), kBlankRow) << "row " << row;
}

TEST_F(TextPageTest, PrintsEachLineInItsRowAndWaitsForEscape) {
    Write("hilfe.dat", "Erste Zeile\r\nZweite Zeile\r\n\r\nVierte Zeile, ohne Zeilenende");
    // Given keys that are not Esc before the Esc, and one key together
    // with it.
    HeadlessScriptKeys({{10000, "a"},
                        {20000, kF1},
                        {30000, kF2},
                        {40000, kEnter},
                        {50000, ExtendedKey(kPcScanUp)},
                        {60000, kEscape},
                        {60000, "x"}});
    ShowTextPage("hilfe.dat", 1);

    // Then the page returned only at the Esc, having consumed every key
    // before it and leaving the one behind it.
    EXPECT_GE(HeadlessNowMicros(), 60000);
    EXPECT_EQ(KeyboardPending(), 1);
    EXPECT_EQ(PollKey(), "x");
    EXPECT_EQ(TextRow(1), Padded("Erste Zeile"));
    EXPECT_EQ(TextRow(2), Padded("Zweite Zeile"));
    EXPECT_EQ(TextRow(3), kBlankRow);
    EXPECT_EQ(TextRow(4), Padded("Vierte Zeile, ohne Zeilenende"));
    ExpectRowsBlank(5, 30);
    // Four lines, each of 80 characters with its line end: the cursor
    // stands at the start of row 5.
    EXPECT_EQ(CursorPosition().row, 5);
    EXPECT_EQ(CursorPosition().column, 1);
}

TEST_F(TextPageTest, EscapeTypedAheadEndsTheWaitOnceThePageIsPrinted) {
    Write("info.dat", NumberedFile(3));
    ASSERT_TRUE(KeyboardPush(kEscape));
    ShowTextPage("info.dat", 2);
    EXPECT_EQ(KeyboardPending(), 0);
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(TextRow(row), Padded(NumberedLine(row)));
}

TEST_F(TextPageTest, TheScreenIsClearedFirst) {
    MoveCursor(20, 40);
    PrintText("Titelbild", false);
    Write("hilfe.dat", "kurz");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), Padded("kurz"));
    ExpectRowsBlank(2, 30);
}

TEST_F(TextPageTest, LongFilesScrollWithinRowsOneTo29) {
    // n lines leave lines n - 27 .. n in rows 1..28 once n >= 28; fewer
    // lines stand in rows 1..n. Row 29 holds the waiting cursor, row 30
    // never scrolls.
    for (const int lineCount : {27, 28, 29, 40}) {
        SCOPED_TRACE(lineCount);
        HeadlessReset();
        SetGraphicsMode();
        Write("hilfe.dat", NumberedFile(lineCount));
        KeyboardPush(kEscape);
        ShowTextPage("hilfe.dat", 1);
        const int firstShown = std::max(1, lineCount - 27);
        for (int row = 1; row <= 28; ++row) {
            const int line = firstShown + row - 1;
            EXPECT_EQ(TextRow(row), line <= lineCount ? Padded(NumberedLine(line)) : kBlankRow)
                << "row " << row;
        }
        ExpectRowsBlank(29, 30);
        EXPECT_EQ(CursorPosition().row, std::min(lineCount + 1, 29));
    }
}

TEST_F(TextPageTest, ControlBytesInsideALineActAsPrinted) {
    // A lone LF starts a new row inside the 80-character line; a tab moves
    // to column 9, so the 80 characters run 6 cells into the next row.
    Write("hilfe.dat", "oben\nunten\r\na\tb\r\nletzte");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), Padded("oben"));
    EXPECT_EQ(TextRow(2), Padded("unten"));
    EXPECT_EQ(TextRow(3), Padded("a       b"));
    EXPECT_EQ(TextRow(4), kBlankRow);
    EXPECT_EQ(TextRow(5), Padded("letzte"));
}

TEST_F(TextPageTest, AnOverlongLineShowsItsFirst80Characters) {
    const std::string line = std::string(80, 'L') + std::string(20, 'R');
    Write("hilfe.dat", line + "\r\nnaechste\r\n");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), std::string(80, 'L'));
    EXPECT_EQ(TextRow(2), Padded("naechste"));
    ExpectRowsBlank(3, 30);
}

TEST_F(TextPageTest, EachCallReadsTheFileAfresh) {
    Write("hilfe.dat", "alt 1\r\nalt 2\r\nalt 3\r\n");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    Write("hilfe.dat", "neu\r\n");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), Padded("neu"));
    ExpectRowsBlank(2, 30);
}

// ---- where the pages are found ------------------------------------------

TEST_F(TextPageTest, TheExactNameComesFirstThenAnyLetterCase) {
    // Only an upper-case file: it is found.
    Write("HILFE.DAT", "gross\r\n");
    EXPECT_EQ(FindPageFile("hilfe.dat"), "HILFE.DAT");
    // Two names differing in case: the first in byte order ("HI" < "Hi").
    Write("Hilfe.Dat", "gemischt\r\n");
    EXPECT_EQ(FindPageFile("hilfe.dat"), "HILFE.DAT");
    // The exact name wins over both.
    Write("hilfe.dat", "klein\r\n");
    EXPECT_EQ(FindPageFile("hilfe.dat"), "hilfe.dat");
    // Nothing like it: the name itself, whose opening then fails.
    EXPECT_EQ(FindPageFile("info.dat"), "info.dat");

    fs::remove("hilfe.dat");
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), Padded("gross"));
}

TEST_F(TextPageTest, TheHostsPageDirectoriesAreSearchedInTheirOrder) {
    // The desktop host's order: a directory the user named, the working
    // directory, the installed pages. Each case puts the page, under the
    // given name, into some of them; the first directory holding it in any
    // letter case serves, even over the exact name further on.
    struct Place {
        const char* directory;  // "named", "work" or "installed"
        const char* fileName;
    };
    struct Case {
        const char* what;
        std::vector<Place> places;
        const char* shown;  // the directory whose page is shown, nullptr: error 53
    };
    const std::vector<Case> cases = {
        {"only installed", {{"installed", "hilfe.dat"}}, "installed"},
        {"installed in other letters", {{"installed", "HILFE.DAT"}}, "installed"},
        {"working before installed", {{"work", "hilfe.dat"}, {"installed", "hilfe.dat"}}, "work"},
        {"named before all",
         {{"named", "hilfe.dat"}, {"work", "hilfe.dat"}, {"installed", "hilfe.dat"}},
         "named"},
        {"named in other letters before the exact name",
         {{"named", "Hilfe.Dat"}, {"work", "hilfe.dat"}},
         "named"},
        {"named lacks it", {{"work", "hilfe.dat"}, {"installed", "hilfe.dat"}}, "work"},
        {"another page only", {{"named", "info.dat"}, {"installed", "info.dat"}}, nullptr},
        {"nowhere", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> directories;
        for (const char* name : {"named", "work", "installed"}) {
            // Emptied, not removed: work/ is the working directory.
            const fs::path directory = root_ / name;
            fs::create_directory(directory);
            for (const fs::directory_entry& entry : fs::directory_iterator(directory)) fs::remove_all(entry);
            // The working directory is found as "", the others by their paths.
            directories.push_back(std::string(name) == "work" ? "" : directory.string() + "/");
        }
        for (const Place& place : c.places) {
            Write(root_ / place.directory / place.fileName, std::string("aus ") + place.directory + "\r\n");
        }
        HeadlessSetPageDirectories(directories);

        if (c.shown == nullptr) {
            EXPECT_EQ(ErrorOf([] { ShowTextPage("hilfe.dat", 1); }), kErrorFileNotFound);
            continue;
        }
        KeyboardPush(kEscape);
        ShowTextPage("hilfe.dat", 1);
        EXPECT_EQ(TextRow(1), Padded(std::string("aus ") + c.shown));
    }
}

TEST_F(TextPageTest, APageThatIsThereButUnreadableIsNotPassedOver) {
    fs::create_directories(root_ / "installed");
    Write(root_ / "installed" / "hilfe.dat", "Ersatz\r\n");
    HeadlessSetPageDirectories({"", (root_ / "installed").string() + "/"});
    // A directory under the page's name in the working directory.
    fs::create_directory("hilfe.dat");
    EXPECT_EQ(ErrorOf([] { ShowTextPage("hilfe.dat", 1); }), kErrorPathAccess);
}

TEST_F(TextPageTest, ADirectoryThatIsNotThereIsPassedOver) {
    Write("hilfe.dat", "hier\r\n");
    HeadlessSetPageDirectories({(root_ / "fehlt").string() + "/", ""});
    KeyboardPush(kEscape);
    ShowTextPage("hilfe.dat", 1);
    EXPECT_EQ(TextRow(1), Padded("hier"));
}

// ---- the pages from the title menu ----------------------------------------

// The trap's line in code page 437: 26 + 4 + 35 = 65 characters.
std::string TrapLine(int number) {
    return "Fehler mit Fehlernummer =  " + std::to_string(number) + "  bei der Durchf\x81hrung von ZIRK 1.0!";
}
std::string TrapLineUtf8(int number) {
    return "Fehler mit Fehlernummer =  " + std::to_string(number) +
           "  bei der Durchf\xc3\xbchrung von ZIRK 1.0!";
}

// A second process holding an exclusive lock on the file until the object
// goes; it signals through a pipe once the lock is held.
struct ForeignLock {
    explicit ForeignLock(const std::string& path) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(release[1]);
            const int descriptor = open(path.c_str(), O_RDONLY);
            char answer = (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(2);
            while (read(release[0], &answer, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        char answer = 'n';
        held = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
        releaseEnd = release[1];
    }
    ~ForeignLock() {
        if (releaseEnd >= 0) close(releaseEnd);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    pid_t pid = -1;
    int releaseEnd = -1;
    bool held = false;
};

// Every descriptor of the process in use until the object goes: the soft
// limit lowered and the rest filled with /dev/null.
struct DescriptorsExhausted {
    DescriptorsExhausted() {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = std::min<rlim_t>(saved.rlim_cur, kLimit);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int descriptor = open("/dev/null", O_RDONLY); descriptor >= 0;
             descriptor = open("/dev/null", O_RDONLY))
            held.push_back(descriptor);
        full = errno == EMFILE;
    }
    ~DescriptorsExhausted() {
        for (const int descriptor : held) close(descriptor);
        setrlimit(RLIMIT_NOFILE, &saved);
    }
    static constexpr rlim_t kLimit = 64;
    rlimit saved{};
    std::vector<int> held;
    bool full = false;
};

struct MenuErrorCase {
    const char* what;
    std::string key;
    std::function<void()> given;
    int number;
    std::string fileLine;  // the second line outside the window
};

TEST_F(TextPageTest, PageErrorsEndTheProgramWithTheTrapsLineAndWhatFailed) {
    std::unique_ptr<ForeignLock> lock;
    std::unique_ptr<DescriptorsExhausted> exhausted;
    const MenuErrorCase kCases[] = {
        {"no help file", kF1, [] {}, kErrorFileNotFound,
         "zirk: page hilfe.dat (hilfe.dat): No such file or directory"},
        {"an empty help file", kF1, [] { Write("hilfe.dat", ""); }, kErrorInputPastEnd,
         "zirk: page hilfe.dat (hilfe.dat): is empty"},
        {"a maker file with a Ctrl-Z first", kF2, [] { Write("info.dat", "\x1aText"); }, kErrorInputPastEnd,
         "zirk: page info.dat (info.dat): is empty"},
        {"a directory named hilfe.dat", kF1, [] { fs::create_directory("hilfe.dat"); }, kErrorPathAccess,
         "zirk: page hilfe.dat (hilfe.dat): is a directory"},
        {"a FIFO named hilfe.dat", kF1, [] { mkfifo("hilfe.dat", 0600); }, kErrorPathAccess,
         "zirk: page hilfe.dat (hilfe.dat): is not a regular file"},
        {"a help file in other letters, a directory", kF1, [] { fs::create_directory("HILFE.DAT"); },
         kErrorPathAccess, "zirk: page hilfe.dat (HILFE.DAT): is a directory"},
        {"a help file locked by another program", kF1,
         [&] {
             Write("hilfe.dat", "Text\r\n");
             lock = std::make_unique<ForeignLock>(fs::absolute("hilfe.dat"));
             ASSERT_TRUE(lock->held);
         },
         kErrorPermissionDenied, "zirk: page hilfe.dat (hilfe.dat): Resource temporarily unavailable"},
        {"no descriptor left for the help file", kF1,
         [&] {
             Write("hilfe.dat", "Text\r\n");
             exhausted = std::make_unique<DescriptorsExhausted>();
             ASSERT_TRUE(exhausted->full);
         },
         kErrorPathAccess, "zirk: page hilfe.dat (hilfe.dat): Too many open files"},
    };
    for (const MenuErrorCase& errorCase : kCases) {
        SCOPED_TRACE(errorCase.what);
        HeadlessReset();
        CloseAllTextFiles();
        for (const fs::directory_entry& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        errorCase.given();
        HeadlessScriptKeys({{100000, errorCase.key}});

        const int status = HeadlessRunProgram([] { TitleMenu(); });
        exhausted.reset();
        lock.reset();

        // The cleared screen holds nothing but the trap's line, from row 1,
        // column 1; the number has its sign blank and its trailing blank.
        EXPECT_NE(status, 0);
        EXPECT_EQ(TextRow(1), Padded(TrapLine(errorCase.number)));
        ExpectRowsBlank(2, 30);
        EXPECT_EQ(HeadlessReportedLines(),
                  (std::vector<std::string>{TrapLineUtf8(errorCase.number), errorCase.fileLine}));
    }
}

// As an ordinary user, also when the suite runs as root: what the menu's F1
// comes to, as a line for each thing reported and "shown: <row 1>" for a
// page shown (Esc ends the program then).
std::vector<std::string> F1AsOrdinaryUser() {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    HeadlessScriptKeys({{100000, kF1}, {200000, kEscape}, {300000, kEscape}});
    std::string firstRow;
    HeadlessOnPoll([&firstRow] {
        if (firstRow.empty() && TextAt(5, 33, 47) != "Z I R K   1 . 0") firstRow = TextRow(1);
    });
    HeadlessRunProgram([] { TitleMenu(); });
    std::vector<std::string> outcome = HeadlessReportedLines();
    if (!firstRow.empty()) outcome.push_back("shown: " + firstRow);
    return outcome;
}

// The outcome in a child process (the user changes for good there): exit 0
// when it is the one expected, else 1 with the outcome on stderr.
void ExpectF1AsOrdinaryUser(const std::vector<std::string>& expected) {
    EXPECT_EXIT(
        {
            const std::vector<std::string> outcome = F1AsOrdinaryUser();
            for (const std::string& line : outcome) std::fprintf(stderr, "[%s]\n", line.c_str());
            _exit(outcome == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(TextPageTest, AnUnreadablePageAndAWorkingDirectoryThatCannotBeSearched) {
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    const fs::path work = root_ / "work";
    const fs::path installed = root_ / "installed";
    fs::create_directories(installed);

    // Given a help file no one may read: error 75, and why.
    Write("hilfe.dat", "geheim\r\n");
    ASSERT_EQ(chmod("hilfe.dat", 0), 0);
    ExpectF1AsOrdinaryUser(
        {TrapLineUtf8(kErrorPathAccess), "zirk: page hilfe.dat (hilfe.dat): Permission denied"});

    // Given a working directory that cannot be searched: it holds no page,
    // so the installed one is shown as from any other directory ...
    ASSERT_EQ(chmod(work.c_str(), 0), 0);
    Write(installed / "hilfe.dat", "installiert\r\n");
    HeadlessSetPageDirectories({"", installed.string() + "/"});
    ExpectF1AsOrdinaryUser({"shown: " + Padded("installiert")});
    // ... and without an installed page the name itself is tried there.
    fs::remove(installed / "hilfe.dat");
    ExpectF1AsOrdinaryUser(
        {TrapLineUtf8(kErrorPathAccess), "zirk: page hilfe.dat (hilfe.dat): Permission denied"});
    ASSERT_EQ(chmod(work.c_str(), 0755), 0);
}

TEST_F(TextPageTest, EscapeOnThePageReturnsToTheTitleAndF1ReprintsFromTheFirstLine) {
    Write("hilfe.dat", NumberedFile(5));
    // Count how often the page comes up: row 1 turns to its first line.
    int pageShown = 0;
    bool showing = false;
    HeadlessOnPoll([&] {
        const bool nowShowing = TextRow(1) == Padded(NumberedLine(1));
        if (nowShowing && !showing) ++pageShown;
        showing = nowShowing;
    });
    // F1 Esc F1 Esc: two pages, each closed by its Esc; the last Esc ends
    // the program from the title screen.
    HeadlessScriptKeys(
        {{100000, kF1}, {200000, kEscape}, {300000, kF1}, {400000, kEscape}, {500000, kEscape}});

    const int status = HeadlessRunProgram([] { TitleMenu(); });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(pageShown, 2);
    EXPECT_EQ(TextAt(5, 33, 47), "Z I R K   1 . 0");
    EXPECT_GE(HeadlessNowMicros(), 500000);
}

// ---- the pages the game ships ---------------------------------------------

std::string ReadShipped(const char* name) {
    std::ifstream file(std::string(ZIRK_SOURCE_DIR) + "/data/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Printable ASCII, code page 437's German letters ü ä ö Ä Ö Ü ß and the
// double rule ═ under the headings. Anything else (a UTF-8 sequence, a
// control byte) would show wrongly.
bool IsPageCharacter(unsigned char character) {
    if (character >= 32 && character < 127) return true;
    for (const unsigned char letter :
         std::initializer_list<unsigned char>{0x81, 0x84, 0x94, 0x8E, 0x99, 0x9A, 0xE1, 0xCD}) {
        if (character == letter) return true;
    }
    return false;
}

TEST_F(TextPageTest, TheShippedPagesFitTheScreenWithoutScrolling) {
    for (const char* name : {"hilfe.dat", "info.dat"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadShipped(name);
        ASSERT_FALSE(bytes.empty());
        // Every line ends with CR LF, is at most 80 characters of printable
        // code page 437, and there are at most 28: nothing scrolls away.
        ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            ASSERT_NE(end, std::string::npos);
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_LE(lines.size(), 28u);
        for (const std::string& line : lines) {
            EXPECT_LE(line.size(), 80u) << line;
            EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return IsPageCharacter(c); }))
                << line;
        }

        // Shown, each line stands in its own row from row 1.
        HeadlessReset();
        SetGraphicsMode();
        Write(name, bytes);
        KeyboardPush(kEscape);
        ShowTextPage(name, 1);
        for (size_t row = 1; row <= 30; ++row) {
            EXPECT_EQ(TextRow(static_cast<int>(row)),
                      row <= lines.size() ? Padded(lines[row - 1]) : kBlankRow)
                << "row " << row;
        }
    }
}

}  // namespace
