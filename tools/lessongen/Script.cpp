// Lesson scripts: parsing the scene language and checking every move with the Go rules engine.
#include "Script.h"

#include "LifeAndDeath.h"
#include "Tactics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace lessongen {

namespace {

    // Splits on any run of whitespace, so extra spaces or tabs between words never produce empty
    // words.
    std::vector<std::string> split_words(const std::string& text)
    {
        std::istringstream stream(text);
        std::vector<std::string> words;
        std::string word;
        while (stream >> word)
            words.push_back(word);
        return words;
    }

    // Also strips '\r', which getline leaves at the end of lines from CRLF files. A line of only
    // these characters becomes empty.
    std::string trim(const std::string& text)
    {
        auto first = text.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            return {};
        auto last = text.find_last_not_of(" \t\r");
        return text.substr(first, last - first + 1);
    }

    // An empty list reads as "nothing" so that error messages stay whole sentences.
    std::string join_points(const std::vector<BoardPoint>& points, int size)
    {
        return points.empty() ? "nothing" : point_names(points, size);
    }

    // Reads a script line by line. It keeps the live board (`m_board`) and the state the next beat
    // will show (`m_state`), and appends beats to the current scene. The first failure writes
    // `name:line: message` into the caller's error string, and parsing stops there.
    class ScriptParser {
    public:
        ScriptParser(std::string name, std::string& error)
            : m_name(std::move(name))
            , m_error(error)
        {
        }

        std::optional<LessonScript> parse(const std::string& text);

    private:
        // Always returns false, so callers can write `return fail(...)`. Each call overwrites the
        // error, so a later call replaces an earlier message.
        bool fail(const std::string& what)
        {
            m_error = m_name + ":" + std::to_string(m_line) + ": " + what;
            return false;
        }
        bool handle(const std::string& keyword, const std::vector<std::string>& words,
            const std::string& rest);
        bool begin_scene(SceneKind kind, const std::string& title);
        bool need_scene();
        bool need_board();
        bool read_points(
            const std::vector<std::string>& words, size_t first, std::vector<BoardPoint>& points);
        std::optional<Stone> read_color(const std::string& word);
        bool read_seconds(const std::string& word, int& frames);
        void snapshot_board();
        void hold(int frames);
        void moved(size_t first_beat, std::optional<BoardPoint> cross);
        enum class Next { Wait, Move, Other }; // what ends a move's words
        void settle_move(Next next);
        void note_number_gaps();
        void note_answer_shown(const SceneState& state);

        bool command_board(const std::vector<std::string>& words);
        bool command_setup(const std::vector<std::string>& words);
        bool command_play(const std::vector<std::string>& words);
        bool command_forbid(const std::vector<std::string>& words);
        bool command_remove(const std::vector<std::string>& words);
        bool command_mark(const std::vector<std::string>& words);
        bool command_numbers(const std::vector<std::string>& words);
        bool command_unmark(const std::vector<std::string>& words);
        bool command_arrow(const std::vector<std::string>& words);
        bool command_check(const std::vector<std::string>& words);
        bool check_liberties(const std::vector<std::string>& words);
        bool check_atari(const std::vector<std::string>& words);
        bool check_ladder(const std::vector<std::string>& words);
        bool check_only(const std::vector<std::string>& words);
        bool check_captures(const std::vector<std::string>& words);
        bool check_forbidden(const std::vector<std::string>& words);
        bool check_life(const std::vector<std::string>& words);
        bool check_race(const std::vector<std::string>& words);
        bool read_group(const std::string& word, BoardPoint& point);
        // Needs a board, since the name depends on the board size.
        std::string name(BoardPoint point) const { return point_name(point, m_board->size()); }
        // "the group has 2 liberties (c1 e2)"
        std::string count(const std::vector<BoardPoint>& liberties) const
        {
            return "the group has " + std::to_string(liberties.size())
                + (liberties.size() == 1 ? " liberty (" : " liberties (")
                + join_points(liberties, m_board->size()) + ")";
        }

        std::string m_name;
        // The caller's string; it is written only through fail.
        std::string& m_error;
        int m_line { 0 };
        LessonScript m_script;
        // Points at the last element of m_script.scenes. It is reassigned right after each
        // push_back, so a reallocation never leaves it dangling.
        Scene* m_scene { nullptr };
        SceneState m_state;
        // Empty until `board`, and emptied again by `noboard` and by every new scene.
        std::optional<GoBoard> m_board;
        // The hold of a move's beat, in frames. A new scene sets it back to this value.
        int m_pace_frames { 18 };
        // Whether the caption was written after the last beat (it has not been shown yet).
        bool m_caption_fresh { false };
        // A move shown under a caption from an earlier beat. The words and signs written after it,
        // up to the next `wait`, move or board change, are shown with it, unless a caption among
        // them leads the next move (a move follows it at once). If the move's own caption comes
        // only after a `wait`, the move stood under the older caption meanwhile.
        struct MoveWords {
            // Index into the current scene's beats of the move's first beat.
            size_t first_beat { 0 };
            // The move's line, stored into the beats' move_before_its_caption.
            int line { 0 };
            std::optional<BoardPoint> cross; // a forbidden move's cross, on its beats
            bool said { false }; // a caption followed the move
            bool waited { false }; // a `wait` came before any caption
            bool in_sequence { false }; // it follows another move at once: the caption covers both
            size_t late_caption_end { 0 }; // the beats before a caption that came after a `wait`
        };
        // Set only while the words written after a move may still be folded into its beats.
        std::optional<MoveWords> m_move_words;
        bool m_after_move { false }; // the last beat was a move's
        // The answer of the problem a `check only` has just claimed, and the check's line.
        std::optional<std::pair<BoardPoint, int>> m_question;
    };

    std::optional<LessonScript> ScriptParser::parse(const std::string& text)
    {
        m_script.file = m_name;
        std::istringstream stream(text);
        std::string raw;
        while (std::getline(stream, raw)) {
            ++m_line;
            // A UTF-8 byte-order mark is removed from the first line only.
            if (m_line == 1 && raw.rfind("\xEF\xBB\xBF", 0) == 0)
                raw.erase(0, 3);
            // '#' starts a comment anywhere on a line, so no text can contain it.
            auto hash = raw.find('#');
            std::string line = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (line.empty())
                continue;
            auto words = split_words(line);
            // `rest` keeps the text after the keyword with its inner spacing, for captions,
            // banners, verses and titles.
            std::string rest = trim(line.substr(words[0].size()));
            if (!handle(words[0], words, rest))
                return std::nullopt;
        }
        // The end of the file ends a pending move's words like any command that is not a move.
        settle_move(Next::Other);
        // Run last, after settle_move has given the moves' beats their final marks.
        note_number_gaps();
        if (m_script.lesson_number == 0) {
            m_line = 1;
            fail("the script does not say which lesson it is (`lesson N`)");
            return std::nullopt;
        }
        for (const auto& scene : m_script.scenes) {
            if (scene.beats.empty()) {
                m_line = scene.line;
                fail("scene \"" + scene.title + "\" has no beats (add `wait` or moves)");
                return std::nullopt;
            }
        }
        return std::move(m_script);
    }

    bool ScriptParser::handle(
        const std::string& keyword, const std::vector<std::string>& words, const std::string& rest)
    {
        if (keyword == "lesson") {
            // atoi gives 0 for a word that is not a number, so `lesson x` fails as well. A later
            // `lesson` line replaces an earlier number.
            if (words.size() != 2 || (m_script.lesson_number = std::atoi(words[1].c_str())) <= 0)
                return fail("`lesson` needs a lesson number");
            return true;
        }
        // Every command that ends a beat or changes the stones ends a move's words first.
        static const std::set<std::string> ends_words { "wait", "play", "forbid", "setup", "remove",
            "clear", "board", "noboard", "verse", "point", "gap" };
        // The pending move's words are folded in before this command changes anything, so they
        // carry the state as written so far.
        if (ends_words.contains(keyword)) {
            bool move = keyword == "play" || keyword == "forbid";
            settle_move(keyword == "wait" ? Next::Wait : move ? Next::Move : Next::Other);
            // Stays true only across back-to-back `play`/`forbid`; moved() reads it to tell
            // whether a move follows another one at once.
            m_after_move = m_after_move && move;
            if (keyword != "wait")
                m_question.reset(); // the problem is answered, or left, before it is asked
        }
        // `point` and `gap` create the scene, so they come before the need_scene check.
        if (keyword == "point" || keyword == "gap")
            return begin_scene(keyword == "point" ? SceneKind::Point : SceneKind::Gap, rest);
        if (!need_scene())
            return false;
        if (keyword == "board")
            return command_board(words);
        if (keyword == "setup")
            return command_setup(words);
        if (keyword == "play")
            return command_play(words);
        if (keyword == "forbid")
            return command_forbid(words);
        if (keyword == "remove")
            return command_remove(words);
        if (keyword == "mark")
            return command_mark(words);
        if (keyword == "numbers")
            return command_numbers(words);
        if (keyword == "unmark")
            return command_unmark(words);
        if (keyword == "arrow")
            return command_arrow(words);
        if (keyword == "check")
            return command_check(words);
        if (keyword == "noarrows") {
            m_state.arrows.clear();
            return true;
        }
        if (keyword == "clear") {
            if (!need_board())
                return false;
            m_board->clear();
            m_state.marks.clear();
            m_state.arrows.clear();
            snapshot_board();
            return true;
        }
        if (keyword == "noboard") {
            m_board.reset();
            // Only the caption, banner, verse and caption line carry over. The board size becomes
            // 0 and the other fields are emptied.
            m_state = SceneState { 0, {}, {}, {}, m_state.caption, m_state.banner, m_state.verse,
                m_state.caption_line, std::nullopt };
            return true;
        }
        if (keyword == "say") {
            m_state.caption = rest;
            m_state.caption_line = m_line;
            m_caption_fresh = true;
            // After a `wait`, only the first caption fixes where the move's old-caption beats end;
            // later captions leave that point unchanged.
            if (m_move_words && m_move_words->waited) {
                if (m_move_words->late_caption_end == 0)
                    m_move_words->late_caption_end = m_scene->beats.size();
            } else if (m_move_words) {
                m_move_words->said = true;
            }
            return true;
        }
        if (keyword == "banner") {
            m_state.banner = rest;
            return true;
        }
        if (keyword == "verse") {
            if (rest.empty())
                return fail("`verse` needs a line of text");
            // The check comes before the push, so eight lines are allowed and the ninth fails.
            if (m_state.verse.size() >= 8)
                return fail("a song shows at most eight lines");
            // Only the first verse line of a scene clears the caption.
            if (m_state.verse.empty()) {
                m_state.caption.clear(); // the song's lines replace its introduction
                m_state.caption_line = 0;
            }
            m_state.verse.push_back(rest);
            return true;
        }
        // Both commands parse seconds the same way. `pace` changes only the hold of later move
        // beats, while `wait` adds a beat now.
        if (keyword == "wait" || keyword == "pace") {
            int frames = 0;
            if (words.size() != 2 || !read_seconds(words[1], frames))
                return fail(
                    "`" + keyword + "` needs a number of seconds, e.g. `" + keyword + " 2.5`");
            if (keyword == "pace")
                m_pace_frames = frames;
            else
                hold(frames);
            return true;
        }
        return fail("unknown command `" + keyword + "`");
    }

    bool ScriptParser::begin_scene(SceneKind kind, const std::string& title)
    {
        if (title.empty())
            return fail("a scene needs a title");
        // Gap scenes may share a title; knowledge-point scenes may not.
        if (kind == SceneKind::Point && m_script.point_scene(title))
            return fail("knowledge point \"" + title + "\" already has a scene");
        // handle has already run settle_move(Other), which always drops pending move words, so
        // none point into the previous scene's beats.
        m_script.scenes.push_back({ kind, title, m_line, {} });
        m_scene = &m_script.scenes.back();
        m_state = {};
        m_board.reset();
        m_pace_frames = 18;
        m_caption_fresh = false;
        return true;
    }

    bool ScriptParser::need_scene()
    {
        if (m_scene)
            return true;
        return fail("commands must follow a `point` or `gap` line");
    }

    bool ScriptParser::need_board()
    {
        if (m_board)
            return true;
        return fail("there is no board yet (use `board 9`, `board 13` or `board 19`)");
    }

    std::optional<Stone> ScriptParser::read_color(const std::string& word)
    {
        if (word == "B" || word == "b")
            return Stone::Black;
        if (word == "W" || word == "w")
            return Stone::White;
        fail("expected B or W, found `" + word + "`");
        return std::nullopt;
    }

    bool ScriptParser::read_seconds(const std::string& word, int& frames)
    {
        char* end = nullptr;
        double seconds = std::strtod(word.c_str(), &end);
        // The whole word must be a number. `!(seconds > 0)` also rejects NaN, and 600 seconds is
        // the upper limit.
        if (end == word.c_str() || *end != 0 || !(seconds > 0) || seconds > 600)
            return false;
        // A value too small to round to one frame still holds for one frame.
        frames = std::max(1, static_cast<int>(std::lround(seconds * frames_per_second)));
        return true;
    }

    bool ScriptParser::read_points(
        const std::vector<std::string>& words, size_t first, std::vector<BoardPoint>& points)
    {
        if (!need_board())
            return false;
        auto not_a_point = [&](const std::string& word) {
            return fail("`" + word + "` is not a point of a " + std::to_string(m_board->size())
                + "x" + std::to_string(m_board->size()) + " board");
        };
        // Found points are appended to `points` without clearing it, and duplicates are kept.
        for (size_t i = first; i < words.size(); ++i) {
            // "a1-c3" names the rectangle between two corners.
            auto dash = words[i].find('-');
            // Without a dash, substr(0, npos) is the whole word.
            auto from = parse_point(std::string_view(words[i]).substr(0, dash), m_board->size());
            if (!from)
                return not_a_point(words[i]);
            if (dash == std::string::npos) {
                points.push_back(*from);
                continue;
            }
            auto to = parse_point(std::string_view(words[i]).substr(dash + 1), m_board->size());
            if (!to)
                return not_a_point(words[i]);
            // A rectangle is expanded row by row, each row from low column to high, whatever the
            // order of its corners. So `c3-a1` gives the same nine points as `a1-c3`.
            for (int row = std::min(from->row, to->row); row <= std::max(from->row, to->row);
                 ++row) {
                for (int column = std::min(from->column, to->column);
                     column <= std::max(from->column, to->column); ++column)
                    points.push_back({ column, row });
            }
        }
        // The message names words[0], which is why single-point callers pass a made-up first word
        // such as "play" or "check".
        if (points.empty())
            return fail("`" + words[0] + "` needs at least one point");
        return true;
    }

    // Copies the live stones into m_state in row-major order (row * size + column). Marks and
    // arrows are left as they are. Without a board it does nothing.
    void ScriptParser::snapshot_board()
    {
        if (!m_board)
            return;
        m_state.board_size = m_board->size();
        m_state.stones.assign(static_cast<size_t>(m_board->size() * m_board->size()), Stone::Empty);
        for (int row = 0; row < m_board->size(); ++row) {
            for (int column = 0; column < m_board->size(); ++column)
                m_state.stones[static_cast<size_t>(row * m_board->size() + column)]
                    = m_board->at({ column, row });
        }
    }

    // A beat that holds what is shown now (`wait`).
    void ScriptParser::hold(int frames)
    {
        // A pending `check only` is tested against this beat, the first `wait` after the check.
        if (m_question)
            note_answer_shown(m_state);
        // The beat takes a copy of m_state. Its last field starts at 0; settle_move may later set
        // it to a move's line.
        m_scene->beats.push_back({ m_state, frames, m_line, 0 });
        // After a `wait` the caption counts as shown, and the next move no longer follows a move
        // at once.
        m_caption_fresh = false;
        m_after_move = false;
    }

    // A move has just added its beats from `first_beat` on. Under a caption written for it (since
    // the last beat) it stays as it is; under an older one it takes the words written after it.
    // Either way the caption has now been shown.
    void ScriptParser::moved(size_t first_beat, std::optional<BoardPoint> cross)
    {
        bool in_sequence = std::exchange(m_after_move, true);
        bool own_caption = std::exchange(m_caption_fresh, false);
        // A move under a caption written just for it leaves nothing pending.
        if (own_caption || first_beat >= m_scene->beats.size())
            return;
        m_move_words = MoveWords { first_beat, m_line, cross, false, false, in_sequence, 0 };
    }

    // The words and signs written after a move so far join its beats, ended by `next`. After a
    // `wait` a caption may still be the move's own (a late one), unless it leads the next move.
    void ScriptParser::settle_move(Next next)
    {
        // Examples. In `play e5; say X; wait 1`, the `wait` copies caption X onto the move's beats
        // and drops the pending words. In `play e5; wait 1; say X; wait 1`, the first wait copies
        // the old caption and marks the move as waited. The second wait then links the beats
        // before X to the move's line. A `play` in place of that second wait drops the link
        // instead.
        if (!m_move_words)
            return;
        auto& words = *m_move_words;
        if (words.waited) {
            // A caption after the wait is the move's own, unless it leads the next move.
            if (words.late_caption_end > 0 && next != Next::Move) {
                for (size_t i = words.first_beat; i < words.late_caption_end; ++i)
                    m_scene->beats[i].move_before_its_caption = words.line;
            }
            if (next != Next::Wait || words.late_caption_end > 0)
                m_move_words.reset();
            return;
        }
        if (next == Next::Move && words.said) {
            m_move_words.reset(); // the caption leads the next move: it shows with that one
            return;
        }
        for (size_t i = words.first_beat; i < m_scene->beats.size(); ++i) {
            auto& state = m_scene->beats[i].state;
            // Only captions, banner, marks and arrows are overwritten; each beat keeps its own
            // stones and new stone.
            state.caption = m_state.caption;
            state.caption_line = m_state.caption_line;
            state.banner = m_state.banner;
            state.marks = m_state.marks;
            state.arrows = m_state.arrows;
            // forbid never puts its cross into m_state, so the cross is added again here.
            if (words.cross)
                state.marks[*words.cross] = { MarkKind::Cross, 0 };
        }
        // The caption now shows with this move, so the next move does not treat it as its own.
        m_caption_fresh = false;
        // Only a move with no caption after it, and not following another move at once, waits for
        // a late caption.
        if (next == Next::Wait && !words.said && !words.in_sequence)
            words.waited = true;
        else
            m_move_words.reset();
    }

    // The beat that asks a problem (the first `wait` after its `check only`) shows no mark and no
    // arrow on the answer.
    void ScriptParser::note_answer_shown(const SceneState& state)
    {
        auto answer = m_question->first;
        // A mark on the answer, or an arrow that starts or ends there, counts as showing it.
        bool marked = state.marks.contains(answer)
            || std::any_of(state.arrows.begin(), state.arrows.end(),
                [&](const Arrow& arrow) { return arrow.to == answer || arrow.from == answer; });
        if (marked)
            m_script.findings.push_back({ FindingKind::AnswerShown, m_question->second,
                "the answer " + name(answer) + " is marked while the problem is asked" });
        // Cleared, so only the first `wait` after the check is tested.
        m_question.reset();
    }

    // Move numbers shown together run without gaps (4 5 6, not 4 6).
    void ScriptParser::note_number_gaps()
    {
        for (const auto& scene : m_script.scenes) {
            // `reported` keeps consecutive beats from the same line, such as a capture's two
            // beats, from reporting the same gap twice.
            int reported = 0;
            for (const auto& beat : scene.beats) {
                std::vector<int> numbers;
                for (const auto& [point, mark] : beat.state.marks) {
                    if (mark.kind == MarkKind::Number)
                        numbers.push_back(mark.number);
                }
                std::sort(numbers.begin(), numbers.end());
                for (size_t i = 1; i < numbers.size(); ++i) {
                    // For example, 4 5 7 reports "skip from 5 to 7". Equal numbers also count as a
                    // gap, because 5 5 is not a step of one.
                    if (numbers[i] == numbers[i - 1] + 1 || beat.line == reported)
                        continue;
                    m_script.findings.push_back({ FindingKind::MoveNumbers, beat.line,
                        "move numbers skip from " + std::to_string(numbers[i - 1]) + " to "
                            + std::to_string(numbers[i]) });
                    reported = beat.line;
                }
            }
        }
    }

    bool ScriptParser::command_board(const std::vector<std::string>& words)
    {
        // atoi ignores anything after the leading digits, so only the number itself is checked.
        int size = words.size() == 2 ? std::atoi(words[1].c_str()) : 0;
        if (size != 9 && size != 13 && size != 19)
            return fail("`board` takes 9, 13 or 19");
        // A fresh empty board replaces any earlier one. Marks, arrows and the banner go with it,
        // while the caption and verse stay.
        m_board.emplace(size);
        m_state.marks.clear();
        m_state.arrows.clear();
        m_state.banner.clear();
        snapshot_board();
        return true;
    }

    bool ScriptParser::command_setup(const std::vector<std::string>& words)
    {
        if (words.size() < 3)
            return fail("`setup` needs a colour and points, e.g. `setup B d4 e5`");
        auto color = read_color(words[1]);
        std::vector<BoardPoint> points;
        if (!color || !read_points(words, 2, points))
            return false;
        for (auto point : points) {
            // Stones are placed without captures. A point listed twice fails on its second
            // placement because it is already occupied.
            if (!m_board->set_up(*color, point))
                return fail(
                    "setup on " + point_name(point, m_board->size()) + ": the point is occupied");
        }
        // Checked only after all stones are placed, so stones that give each other liberties may
        // be set up in any order.
        auto dead = m_board->groups_without_liberties();
        if (!dead.empty())
            return fail("after this setup the stones at " + join_points(dead, m_board->size())
                + " have no liberties");
        // Setup adds no beat; the next beat shows the new stones.
        snapshot_board();
        return true;
    }

    bool ScriptParser::command_play(const std::vector<std::string>& words)
    {
        // play B e5 [capture d5 e6]
        if (words.size() < 3 || (words.size() > 3 && (words[3] != "capture" || words.size() < 5)))
            return fail("`play` reads `play B e5` or `play B e5 capture d5 e6`");
        auto color = read_color(words[1]);
        std::vector<BoardPoint> target;
        if (!color || !read_points({ "play", words[2] }, 1, target))
            return false;
        std::vector<BoardPoint> listed;
        if (words.size() > 3 && !read_points(words, 4, listed))
            return false;
        // Sorted because the comparison with the engine's capture list below is order-sensitive.
        std::sort(listed.begin(), listed.end());
        // The move is judged before it is played, so an illegal move or a wrong capture list fails
        // before the live board changes.
        auto result = m_board->judge(*color, target[0]);
        std::string move = words[1] + " " + words[2];
        if (!result.legal())
            return fail("play " + move + " is illegal: " + describe(result.error)
                + (result.error == MoveError::Suicide || result.error == MoveError::Ko
                        ? " (use `forbid` to show a forbidden move)"
                        : ""));
        if (result.captured != listed)
            return fail("play " + move + " captures "
                + join_points(result.captured, m_board->size()) + " but the script removes "
                + join_points(listed, m_board->size()));
        m_board->play(*color, target[0]);
        size_t first_beat = m_scene->beats.size();
        // A mark on the point leaves it for the stone (a move number stays on it).
        if (auto mark = m_state.marks.find(target[0]);
            mark != m_state.marks.end() && mark->second.kind != MarkKind::Number)
            m_state.marks.erase(mark);
        if (!result.captured.empty()) {
            // Show the capturing stone next to its prey for a moment, then take the prey off.
            auto before = m_state.stones;
            before[static_cast<size_t>(target[0].row * m_board->size() + target[0].column)]
                = *color;
            SceneState flash = m_state;
            flash.stones = before;
            flash.new_stone = target[0];
            // With the default pace of 18 frames the flash holds 9; any pace below 12 gives the
            // 6-frame minimum.
            m_scene->beats.push_back({ flash, std::max(6, m_pace_frames / 2), m_line, 0 });
        }
        // Marks on captured stones leave with them.
        for (auto stone : result.captured)
            m_state.marks.erase(stone);
        snapshot_board();
        SceneState played = m_state;
        played.new_stone = target[0];
        m_scene->beats.push_back({ played, m_pace_frames, m_line, 0 });
        // When there was a capture, first_beat is the flash beat's index, so the caption rules
        // cover both beats.
        moved(first_beat, std::nullopt);
        return true;
    }

    bool ScriptParser::command_forbid(const std::vector<std::string>& words)
    {
        if (words.size() != 3)
            return fail("`forbid` reads `forbid W e5`");
        auto color = read_color(words[1]);
        std::vector<BoardPoint> target;
        if (!color || !read_points(words, 2, target))
            return false;
        auto result = m_board->judge(*color, target[0]);
        if (result.legal())
            return fail("forbid " + words[1] + " " + words[2]
                + ": the move is legal, so it cannot be shown as forbidden");
        // Only suicide and ko can be shown as forbidden; any other illegal move is reported with
        // its reason.
        if (result.error != MoveError::Suicide && result.error != MoveError::Ko)
            return fail("forbid " + words[1] + " " + words[2] + ": " + describe(result.error));
        // Neither the live board nor m_state changes: the stone and its cross exist only in these
        // two beats.
        SceneState shown = m_state;
        shown.stones[static_cast<size_t>(target[0].row * m_board->size() + target[0].column)]
            = *color;
        shown.marks[target[0]] = { MarkKind::Cross, 0 };
        size_t first_beat = m_scene->beats.size();
        // The forbidden stone stays for twice the pace, 36 frames by default.
        m_scene->beats.push_back({ shown, m_pace_frames * 2, m_line, 0 });
        // Taken back, the stone leaves its cross on the point for a moment.
        shown.stones = m_state.stones;
        m_scene->beats.push_back({ shown, std::max(6, m_pace_frames / 2), m_line, 0 });
        moved(first_beat, target[0]);
        return true;
    }

    bool ScriptParser::command_remove(const std::vector<std::string>& words)
    {
        std::vector<BoardPoint> points;
        if (!read_points(words, 1, points))
            return false;
        for (auto point : points) {
            // A point listed twice fails on its second visit, because it is empty by then.
            if (m_board->at(point) == Stone::Empty)
                return fail("remove " + point_name(point, m_board->size()) + ": there is no stone");
            // Stones are lifted without checking the liberties of the groups around them.
            m_board->lift(point);
            m_state.marks.erase(point);
        }
        snapshot_board();
        return true;
    }

    bool ScriptParser::command_mark(const std::vector<std::string>& words)
    {
        static const std::map<std::string, MarkKind> kinds { { "triangle", MarkKind::Triangle },
            { "cross", MarkKind::Cross }, { "circle", MarkKind::Circle },
            { "blackarea", MarkKind::BlackArea }, { "whitearea", MarkKind::WhiteArea } };
        if (words.size() < 3 || !kinds.contains(words[1]))
            return fail("`mark` reads `mark triangle|cross|circle|blackarea|whitearea e5 ...`");
        std::vector<BoardPoint> points;
        if (!read_points(words, 2, points))
            return false;
        // A mark replaces any mark already on the point, including a move number.
        for (auto point : points)
            m_state.marks[point] = { kinds.at(words[1]), 0 };
        return true;
    }

    bool ScriptParser::command_numbers(const std::vector<std::string>& words)
    {
        // numbers e5 f5 g5: labels 1, 2, 3; `numbers 4 e5 f5` starts at 4.
        size_t first = 1;
        int number = 1;
        // A leading digit marks a start number, e.g. `numbers 4 e5 f5` gives e5 4 and f5 5.
        if (words.size() > 1 && std::isdigit(static_cast<unsigned char>(words[1][0]))) {
            number = std::atoi(words[1].c_str());
            first = 2;
        }
        std::vector<BoardPoint> points;
        if (!read_points(words, first, points))
            return false;
        for (auto point : points) {
            // Checked before each label, so starting at 98 with three points fails at the third.
            if (number > 99)
                return fail("move numbers go up to 99");
            m_state.marks[point] = { MarkKind::Number, number++ };
        }
        return true;
    }

    bool ScriptParser::command_unmark(const std::vector<std::string>& words)
    {
        if (words.size() == 2 && words[1] == "all") {
            m_state.marks.clear();
            return true;
        }
        std::vector<BoardPoint> points;
        if (!read_points(words, 1, points))
            return false;
        for (auto point : points)
            m_state.marks.erase(point);
        return true;
    }

    bool ScriptParser::command_arrow(const std::vector<std::string>& words)
    {
        std::vector<BoardPoint> points;
        // A failed read_points message is overwritten by this usage message. A rectangle word can
        // expand to more points, but only the first two are used.
        if (words.size() != 3 || !read_points(words, 1, points))
            return fail("`arrow` reads `arrow e5 g5`");
        if (points[0] == points[1])
            return fail("an arrow needs two different points");
        m_state.arrows.push_back({ points[0], points[1] });
        return true;
    }

    // check libs|atari|notatari|ladder|only|captures|forbidden|alive|dead|race ...: a claim
    // about the board as it stands.
    bool ScriptParser::command_check(const std::vector<std::string>& words)
    {
        if (!need_board())
            return false;
        // A bare `check` has an empty kind and falls through to the usage message.
        std::string kind = words.size() > 1 ? words[1] : "";
        if (kind == "libs")
            return check_liberties(words);
        if (kind == "atari" || kind == "notatari")
            return check_atari(words);
        if (kind == "ladder")
            return check_ladder(words);
        if (kind == "only")
            return check_only(words);
        if (kind == "captures")
            return check_captures(words);
        if (kind == "forbidden")
            return check_forbidden(words);
        if (kind == "alive" || kind == "dead")
            return check_life(words);
        if (kind == "race")
            return check_race(words);
        return fail("`check` reads `check "
                    "libs|atari|notatari|ladder|only|captures|forbidden|alive|dead|race ...`");
    }

    bool ScriptParser::read_group(const std::string& word, BoardPoint& point)
    {
        std::vector<BoardPoint> points;
        if (!read_points({ "check", word }, 1, points))
            return false;
        // A rectangle word is rejected here; a group is named by one point only.
        if (points.size() != 1)
            return fail("`check` names a group by one of its stones, not `" + word + "`");
        point = points[0];
        if (m_board->at(point) == Stone::Empty)
            return fail("check: there is no stone on " + name(point));
        return true;
    }

    bool ScriptParser::check_liberties(const std::vector<std::string>& words)
    {
        BoardPoint group;
        // Only the first character of the count is tested, and atoi reads the rest.
        if (words.size() != 4 || !std::isdigit(static_cast<unsigned char>(words[3][0])))
            return fail("`check libs` reads `check libs e5 3`");
        if (!read_group(words[2], group))
            return false;
        auto liberties = m_board->liberties(group);
        if (static_cast<int>(liberties.size()) == std::atoi(words[3].c_str()))
            return true;
        return fail("check libs " + words[2] + " " + words[3] + " is wrong: " + count(liberties));
    }

    bool ScriptParser::check_atari(const std::vector<std::string>& words)
    {
        // atari: the group has exactly one liberty; notatari: it has two or more.
        BoardPoint group;
        if (words.size() != 3)
            return fail("`check " + words[1] + "` reads `check " + words[1] + " e5`");
        if (!read_group(words[2], group))
            return false;
        auto liberties = m_board->liberties(group);
        // Any count other than one passes `notatari`.
        if ((liberties.size() == 1) == (words[1] == "atari"))
            return true;
        return fail("check " + words[1] + " " + words[2] + " is wrong: " + count(liberties));
    }

    bool ScriptParser::check_ladder(const std::vector<std::string>& words)
    {
        BoardPoint group;
        if (words.size() != 4 || (words[3] != "works" && words[3] != "fails"))
            return fail("`check ladder` reads `check ladder e5 works|fails`");
        if (!read_group(words[2], group))
            return false;
        auto judged = ladder_captures(*m_board, group);
        std::string claim = "check ladder " + words[2] + " " + words[3];
        // A search the engine cannot finish fails the script rather than passing the claim.
        if (judged.verdict == Verdict::Unknown)
            return fail(claim + ": the engine cannot judge it: " + judged.why);
        if ((judged.verdict == Verdict::Yes) == (words[3] == "works"))
            return true;
        return fail(claim + " is wrong: "
            + (judged.verdict == Verdict::Yes ? "the ladder captures the group"
                                              : "the group escapes the ladder"));
    }

    bool ScriptParser::check_only(const std::vector<std::string>& words)
    {
        // check only B e5 kills|saves c3
        if (words.size() != 6 || (words[4] != "kills" && words[4] != "saves"))
            return fail("`check only` reads `check only B e5 kills|saves c3`");
        auto color = read_color(words[2]);
        std::vector<BoardPoint> answer;
        BoardPoint group;
        if (!color || !read_points({ "check", words[3] }, 1, answer)
            || !read_group(words[5], group))
            return false;
        // The answer must be an empty point; the group is named by one of its stones.
        if (m_board->at(answer[0]) != Stone::Empty)
            return fail("check only: " + words[3] + " is not an empty point");
        auto judged = only_answer(
            *m_board, *color, answer[0], words[4] == "kills" ? Goal::Kill : Goal::Save, group);
        std::string claim
            = "check only " + words[2] + " " + words[3] + " " + words[4] + " " + words[5];
        if (judged.verdict == Verdict::Yes) {
            // Remembered so the next `wait` can check that the answer is not marked while the
            // problem is asked.
            m_question = { answer[0], m_line };
            return true;
        }
        if (judged.verdict == Verdict::Unknown)
            return fail(claim + ": the engine cannot judge it: " + judged.why);
        return fail(claim + " is wrong: " + judged.why);
    }

    bool ScriptParser::check_captures(const std::vector<std::string>& words)
    {
        // With exactly four words the claim is that the move captures nothing. The board is judged
        // but not changed, and no beat is added.
        if (words.size() < 4)
            return fail("`check captures` reads `check captures B e5 d5 e6`");
        auto color = read_color(words[2]);
        std::vector<BoardPoint> target;
        std::vector<BoardPoint> listed;
        if (!color || !read_points({ "check", words[3] }, 1, target))
            return false;
        if (words.size() > 4 && !read_points(words, 4, listed))
            return false;
        std::sort(listed.begin(), listed.end());
        std::string claim = "check captures " + words[2] + " " + words[3] + " is wrong: ";
        auto result = m_board->judge(*color, target[0]);
        if (!result.legal())
            return fail(claim + "the move is illegal (" + describe(result.error) + ")");
        if (result.captured != listed)
            return fail(claim + "the move captures " + join_points(result.captured, m_board->size())
                + ", not " + join_points(listed, m_board->size()));
        return true;
    }

    bool ScriptParser::check_forbidden(const std::vector<std::string>& words)
    {
        if (words.size() != 4)
            return fail("`check forbidden` reads `check forbidden W e5`");
        auto color = read_color(words[2]);
        std::vector<BoardPoint> target;
        if (!color || !read_points({ "check", words[3] }, 1, target))
            return false;
        auto result = m_board->judge(*color, target[0]);
        // Passes exactly when `forbid` would accept the same move.
        if (result.error == MoveError::Suicide || result.error == MoveError::Ko)
            return true;
        return fail("check forbidden " + words[2] + " " + words[3] + " is wrong: "
            + (result.legal() ? std::string("the move is legal") : describe(result.error)));
    }

    bool ScriptParser::check_life(const std::vector<std::string>& words)
    {
        // alive: the opponent moves first and cannot capture; dead: the owner moves first and
        // still loses the group.
        BoardPoint group;
        if (words.size() != 3)
            return fail("`check " + words[1] + "` reads `check " + words[1] + " e5`");
        if (!read_group(words[2], group))
            return false;
        bool alive = words[1] == "alive";
        auto judged
            = alive ? lives(*m_board, group) : can_capture(*m_board, group, m_board->at(group));
        std::string claim = "check " + words[1] + " " + words[2];
        if (judged.verdict == Verdict::Unknown)
            return fail(claim + ": the engine cannot judge it: " + judged.why);
        if (judged.verdict == Verdict::Yes)
            return true;
        return fail(claim + " is wrong: "
            + (alive ? "the group can be captured when the opponent moves first"
                     : "the group lives when its owner moves first"));
    }

    bool ScriptParser::check_race(const std::vector<std::string>& words)
    {
        if (words.size() != 6)
            return fail("`check race` reads `check race <winner B|W> <first B|W> <black-pt> "
                        "<white-pt>`");
        auto winner = read_color(words[2]);
        // The second colour is read only when the first was valid, so a single error message is
        // written.
        auto first = winner ? read_color(words[3]) : std::nullopt;
        BoardPoint black;
        BoardPoint white;
        if (!first || !read_group(words[4], black) || !read_group(words[5], white))
            return false;
        // The two stones name the two sides of the race, so their colours must match their
        // positions in the command.
        if (m_board->at(black) != Stone::Black || m_board->at(white) != Stone::White)
            return fail("check race: " + words[4] + " must hold a black stone and " + words[5]
                + " a white one");
        auto judged = wins_race(*m_board, *winner, *first, black, white);
        std::string claim
            = "check race " + words[2] + " " + words[3] + " " + words[4] + " " + words[5];
        if (judged.verdict == Verdict::Unknown)
            return fail(claim + ": the engine cannot judge it: " + judged.why);
        if (judged.verdict == Verdict::Yes)
            return true;
        return fail(claim + " is wrong: " + (*winner == Stone::Black ? "Black" : "White")
            + " does not capture the other group when "
            + (*first == Stone::Black ? "Black" : "White") + " moves first");
    }

} // namespace

int Scene::scripted_frames() const
{
    int total = 0;
    // An empty scene gives 0.
    for (const auto& beat : beats)
        total += beat.hold_frames;
    return total;
}

const Scene* LessonScript::point_scene(const std::string& title) const
{
    // Returns the first match, or nullptr. The pointer stays valid only while `scenes` is not
    // changed.
    for (const auto& scene : scenes) {
        if (scene.kind == SceneKind::Point && scene.title == title)
            return &scene;
    }
    return nullptr;
}

std::vector<const Scene*> LessonScript::gap_scenes() const
{
    std::vector<const Scene*> result;
    // Gap scenes are returned in script order.
    for (const auto& scene : scenes) {
        if (scene.kind == SceneKind::Gap)
            result.push_back(&scene);
    }
    return result;
}

std::optional<LessonScript> parse_script(
    const std::string& text, const std::string& name, std::string& error)
{
    // Each call uses a fresh parser. `error` is written only on failure, so on success it keeps
    // whatever it held before.
    ScriptParser parser(name, error);
    return parser.parse(text);
}

std::optional<LessonScript> load_script(const std::string& path, std::string& error)
{
    // Binary mode passes the bytes through unchanged; trim removes any '\r' and parse removes a
    // byte-order mark.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the lesson script";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path serves as the script's name in every error message.
    return parse_script(text.str(), path, error);
}

} // namespace lessongen
