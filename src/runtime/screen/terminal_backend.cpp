// The only file that speaks curses.
#include "runtime/screen/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <clocale>
#include <csignal>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/cp437.h"
#include "runtime/screen/key_parser.h"
#include "runtime/screen/monochrome.h"
#include "runtime/screen/screen.h"
#include "runtime/system/shutdown.h"
#include "runtime/system/standard_error_file.h"
#include "runtime/system/system.h"

namespace zeb {
namespace {

// Whether curses owns the terminal now; checked by every restoring path so that the
// terminal is given back exactly once.
volatile std::sig_atomic_t gCursesActive = 0;

// Bracketed paste: the terminal frames pasted text, so that it is typed and never taken
// for keys.
constexpr char kPasteOn[] = "\033[?2004h";
constexpr char kPasteOff[] = "\033[?2004l";

// How long the rest of an escape sequence begun (Escape and "[" or "O") may take to arrive.
// An Escape alone is the Escape key as soon as nothing more came with it: a terminal sends
// Alt+letter as Escape and the letter at once, so waiting for a letter typed soon after would
// take Escape then "c" for Alt+C (Commit).
constexpr int kEscapeDelayMs = 25;

void writeOut(const char* text, std::size_t size) {
    [[maybe_unused]] const auto n = ::write(STDOUT_FILENO, text, size);
}

void restoreTerminal() {
    if (gCursesActive) {
        gCursesActive = 0;
        writeOut(kPasteOff, sizeof kPasteOff - 1);
        endwin();
        restoreStandardError();
    }
}

void onFatalSignal(int sig) {
    restoreTerminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void installRestoreHooks() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    addExitHook(restoreTerminal);
    // A hang-up or a shutdown stops the program from its input loop (shutdown.h), which
    // undoes the open forms' work first; only the faults end it from the handler.
    installShutdownSignals();
    for (int sig : {SIGSEGV, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(sig, &action, nullptr);
    }
}

// DOS colour numbers (blue = 1, red = 4 ...) to curses colour numbers (red = 1, blue = 4 ...).
constexpr short kCursesOf[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public Backend {
public:
    explicit TerminalBackend(SCREEN* term) : term_(term) {
        gCursesActive = 1;
        installRestoreHooks();
        divertStandardError();
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        // Curses matches the sequences of its terminal description only among the characters
        // already there when the Escape is read, and hands the rest to the parser at once.
        set_escdelay(0);
        mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED, nullptr);
        mouseinterval(300);
        setupColours();
        writeOut(kPasteOn, sizeof kPasteOn - 1);
    }

    ~TerminalBackend() override {
        restoreTerminal();
        delscreen(term_);
    }

    void present(const Frame& frame) override {
        cells_.assign(frame.cells.begin(), frame.cells.end());
        lines_ = frame.lines;
        cursorRow_ = frame.cursorRow;
        cursorCol_ = frame.cursorCol;
        draw();
    }

    std::optional<KeyEvent> poll(int timeoutMs) override {
        // A quick look asks the terminal once per tick of the coarse clock (a few milliseconds)
        // at most: a program busy with a file looks between every two of its lines, and asking
        // the terminal each time would cost more than the lines. Keys already read are not held.
        if (timeoutMs == 0 && ready_.empty() && !parser_.pending() && !shuttingDown() && !lookDue()) return std::nullopt;
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            if (shuttingDown()) return KeyEvent{key::Esc};  // whatever still asks is answered
            if (!ready_.empty()) {
                const KeyEvent event = ready_.front();
                ready_.pop_front();
                if (!tooSmall()) return event;  // keys typed at the size notice are dropped
                continue;
            }
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
                wait = left > 0 ? static_cast<int>(left) : 0;
            }
            // Whether more came with an Escape alone is looked at without waiting; the rest of a
            // longer sequence begun is waited for, however short the caller's wait.
            if (parser_.pending()) wait = parser_.loneEscape() ? 0 : kEscapeDelayMs;
            wint_t ch = 0;
            const Input input = read(wait, ch);
            std::vector<KeyEvent> keys;
            switch (input) {
                case Input::Stop: shutDown();
                case Input::Resize:
                    draw();
                    // Told to the program, which may show fewer lines; keys are not, while the
                    // notice shows.
                    if (LINES < lines_ && LINES >= 25 && COLS >= kScreenCols) return KeyEvent{key::Resize};
                    continue;
                case Input::Interrupted: continue;
                case Input::Nothing:
                    if (parser_.loneEscape()) {
                        parser_.endOfRead(keys);
                        break;
                    }
                    if (parser_.pending()) {
                        parser_.expire(keys);
                        break;
                    }
                    if (timeoutMs >= 0) return std::nullopt;
                    continue;
                case Input::Character: parser_.feed(static_cast<char32_t>(ch), keys); break;
                case Input::FunctionKey:
                    parser_.expire(keys);  // a key curses knew ends any sequence begun
                    if (auto event = functionKey(ch)) {
                        keys.push_back(*event);
                    } else {
                        reparse(ch, keys);
                    }
                    break;
            }
            ready_.insert(ready_.end(), keys.begin(), keys.end());
            if (ready_.empty() && timeoutMs == 0 && !parser_.pending()) return std::nullopt;
        }
    }

    void alert() override { beep(); }

    int deviceLines() const override { return LINES; }
    int deviceCols() const override { return COLS; }

private:
    enum class Input { Nothing, Character, FunctionKey, Resize, Interrupted, Stop };

    bool lookDue() {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        const long long tick = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
        if (tick == lastLook_) return false;
        lastLook_ = tick;
        return true;
    }

    // One character or key from curses, waiting up to `wait` ms (-1: as long as it takes)
    // on the terminal and on the shutdown pipe at once.
    Input read(int wait, wint_t& ch) {
        timeout(0);
        int kind = get_wch(&ch);
        if (kind == ERR) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {shutdownWakeFd(), POLLIN, 0}};
            const int ready = ::poll(fds, shutdownWakeFd() >= 0 ? 2 : 1, wait);
            if (shutdownSignal() != 0) return Input::Stop;
            if (ready < 0) return errno == EINTR ? Input::Interrupted : Input::Stop;
            if (ready == 0) return Input::Nothing;
            kind = get_wch(&ch);
            if (kind == ERR) {
                // Readable with nothing to read: the terminal is gone.
                if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Input::Stop;
                return Input::Interrupted;
            }
        }
        if (kind == KEY_CODE_YES) return ch == KEY_RESIZE ? Input::Resize : Input::FunctionKey;
        return Input::Character;
    }

    // A key curses knows by a name of its own terminal description only (the Linux console's
    // "kcbt2" for ESC [ Z): what the terminal sent for it, read again as a sequence.
    void reparse(wint_t code, std::vector<KeyEvent>& keys) {
        char* sent = keybound(static_cast<int>(code), 0);
        if (sent == nullptr) return;
        for (const char* c = sent; *c != '\0'; ++c) parser_.feed(static_cast<unsigned char>(*c), keys);
        parser_.expire(keys);
        std::free(sent);
    }

    void setupColours() {
        if (!has_colors()) return;
        start_color();
        full_ = COLORS >= 16 && COLOR_PAIRS > 256;
        const int shades = full_ ? 16 : 8;
        for (int bg = 0; bg < shades; ++bg)
            for (int fg = 0; fg < shades; ++fg) {
                const auto curses = [&](int dos) {
                    return static_cast<short>(kCursesOf[dos & 7] + (dos >= 8 ? 8 : 0));
                };
                init_pair(static_cast<short>(1 + bg * shades + fg), curses(fg), curses(bg));
            }
        colours_ = true;
    }

    bool tooSmall() const { return COLS < kScreenCols || LINES < lines_; }

    void cellStyle(std::uint8_t attr, attr_t& style, short& pair) const {
        const int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
        style = A_NORMAL;
        if (!colours_) {
            pair = 0;
            const MonochromeStyle mono = monochrome(attr);
            if (mono.reverse) style |= A_REVERSE;
            if (mono.bold) style |= A_BOLD;
            if (mono.underline) style |= A_UNDERLINE;
            return;
        }
        if (full_) {
            pair = static_cast<short>(1 + bg * 16 + fg);
        } else {
            pair = static_cast<short>(1 + (bg & 7) * 8 + (fg & 7));
            if (fg >= 8) style |= A_BOLD;
        }
    }

    void draw() {
        erase();
        if (tooSmall()) {
            drawNotice();
            refresh();
            return;
        }
        for (int r = 0; r < lines_; ++r)
            for (int c = 0; c < kScreenCols; ++c) {
                const Cell cell = cells_[static_cast<std::size_t>(r * kScreenCols + c)];
                attr_t style;
                short pair;
                cellStyle(cell.attr, style, pair);
                // Control bytes become their glyphs here, so nothing raw reaches the terminal.
                const wchar_t text[2] = {static_cast<wchar_t>(cp437::glyph(cell.ch)), L'\0'};
                cchar_t cc;
                setcchar(&cc, text, style, pair, nullptr);
                mvadd_wch(r, c, &cc);
            }
        if (cursorRow_ > 0) {
            curs_set(1);
            move(cursorRow_ - 1, cursorCol_ - 1);
        } else {
            curs_set(0);
        }
        refresh();
    }

    void drawNotice() {
        curs_set(0);
        const std::string lines[] = {
            "zebdict needs a terminal of at least 80 columns by " + std::to_string(lines_) + " lines",
            "(this one has " + std::to_string(COLS) + " by " + std::to_string(LINES) + ")",
        };
        const int top = LINES / 2 - 1;
        for (int i = 0; i < 2; ++i) {
            const std::string& text = lines[i];
            const int width = static_cast<int>(text.size());
            const int col = COLS > width ? (COLS - width) / 2 : 0;
            mvaddnstr(top + i, col, text.c_str(), COLS > 0 ? COLS : 0);
        }
    }

    std::optional<KeyEvent> functionKey(wint_t ch) {
        switch (ch) {
            case KEY_UP: return KeyEvent{key::Up};
            case KEY_DOWN: return KeyEvent{key::Down};
            case KEY_LEFT: return KeyEvent{key::Left};
            case KEY_RIGHT: return KeyEvent{key::Right};
            case KEY_PPAGE: return KeyEvent{key::PgUp};
            case KEY_NPAGE: return KeyEvent{key::PgDn};
            case KEY_HOME: return KeyEvent{key::Home};
            case KEY_END: return KeyEvent{key::End};
            case KEY_IC: return KeyEvent{key::Insert};
            case KEY_DC: return KeyEvent{key::Delete};
            case KEY_BACKSPACE: return KeyEvent{key::Backspace};
            case KEY_BTAB: return KeyEvent{key::ShiftTab};
            case KEY_ENTER: return KeyEvent{key::Enter};
            case KEY_MOUSE: {
                MEVENT m;
                if (getmouse(&m) != OK) return std::nullopt;
                if (m.bstate & BUTTON1_DOUBLE_CLICKED) return KeyEvent{key::MouseDoubleClick, m.y + 1, m.x + 1};
                if (m.bstate & BUTTON1_CLICKED) return KeyEvent{key::MouseClick, m.y + 1, m.x + 1};
                return std::nullopt;
            }
            default:
                for (int n = 1; n <= 12; ++n)
                    if (ch == static_cast<wint_t>(KEY_F(n))) return KeyEvent{key::fn(n)};
                return std::nullopt;
        }
    }

    SCREEN* term_;
    KeyParser parser_;
    std::deque<KeyEvent> ready_;  // keys parsed and not yet taken
    long long lastLook_ = -1;     // the coarse clock at the last quick look
    bool colours_ = false;
    bool full_ = false;
    std::vector<Cell> cells_ = std::vector<Cell>(25 * kScreenCols);
    int lines_ = 25;
    int cursorRow_ = 0;
    int cursorCol_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeTerminalBackend() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
    std::setlocale(LC_ALL, "");
    // The line-drawing and block glyphs need a UTF-8 character type; a terminal started
    // without a locale setting still gets them.
    if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
    SCREEN* term = newterm(nullptr, stdout, stdin);
    if (term == nullptr) return nullptr;
    set_term(term);
    return std::make_unique<TerminalBackend>(term);
}

bool useTerminalScreen() {
    auto backend = makeTerminalBackend();
    if (!backend) return false;
    screen().setBackend(std::move(backend));
    return true;
}

}  // namespace zeb
