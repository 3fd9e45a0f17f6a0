// The only file that speaks curses.
#include "runtime/screen/terminal_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/cp437.h"
#include "runtime/screen/screen.h"
#include "runtime/system/system.h"

namespace zeb {
namespace {

// Whether curses owns the terminal now; checked by every restoring path so that the
// terminal is given back exactly once.
volatile std::sig_atomic_t gCursesActive = 0;

void restoreTerminal() {
    if (gCursesActive) {
        gCursesActive = 0;
        endwin();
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
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT}) {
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
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        set_escdelay(25);
        mousemask(BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED, nullptr);
        mouseinterval(300);
        setupColours();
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
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
        for (;;) {
            int wait = -1;
            if (timeoutMs >= 0) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
                wait = left > 0 ? static_cast<int>(left) : 0;
            }
            timeout(wait);
            wint_t ch = 0;
            const int kind = get_wch(&ch);
            if (kind == ERR) {
                if (timeoutMs >= 0) return std::nullopt;
                continue;
            }
            if (kind == KEY_CODE_YES && ch == KEY_RESIZE) {
                draw();
                continue;
            }
            std::optional<KeyEvent> event = kind == KEY_CODE_YES ? functionKey(ch) : characterKey(ch);
            if (event && !tooSmall()) return event;  // keys typed at the size notice are dropped
            if (timeoutMs == 0) return std::nullopt;
        }
    }

    void alert() override { beep(); }

    int deviceLines() const override { return LINES; }
    int deviceCols() const override { return COLS; }

private:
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
            if (bg != 0) style |= A_REVERSE;
            if (fg >= 8) style |= A_BOLD;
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
                for (int n = 1; n <= 10; ++n)
                    if (ch == static_cast<wint_t>(KEY_F(n))) return KeyEvent{key::fn(n)};
                return std::nullopt;
        }
    }

    std::optional<KeyEvent> characterKey(wint_t ch) {
        switch (ch) {
            case 27: {
                // Alt+letter arrives as Escape followed at once by the letter.
                timeout(0);
                wint_t next = 0;
                const int kind = get_wch(&next);
                if (kind == OK && next < 0x80) {
                    if (const KeyCode alt = key::alt(static_cast<char>(next))) return KeyEvent{alt};
                }
                if (kind != ERR) unget_wch(next);
                return KeyEvent{key::Esc};
            }
            case '\r':
            case '\n': return KeyEvent{key::Enter};
            case '\t': return KeyEvent{key::Tab};
            case 8:
            case 127: return KeyEvent{key::Backspace};
            default: break;
        }
        if (ch < 0x20) return std::nullopt;  // other control keys mean nothing here
        if (ch < 0x80) return KeyEvent{static_cast<KeyCode>(ch)};
        std::string utf8;
        cp437::appendUtf8(utf8, static_cast<char32_t>(ch));
        const std::string byte = cp437::fromUtf8(utf8);
        if (byte.size() != 1 || byte[0] == '?') return std::nullopt;  // not in the character set
        return KeyEvent{static_cast<unsigned char>(byte[0])};
    }

    SCREEN* term_;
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
