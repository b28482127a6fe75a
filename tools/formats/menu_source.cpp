/*
 * Turns a menu source text into menu records plus the list of article files, and turns records
 * back into the binary menu file or into source text. parseMenuSource puts a placeholder record 1
 * first. readEntries then checks each line's indentation, name and place in the tree, and adds one
 * record per entry. numberArticles fills in the records' article numbers, and
 * warnAboutEmptyEntries flags entries that do nothing. encodeMenuFile and decodeMenuFile convert
 * records to and from fixed-size records: a level byte, a length-prefixed name and a little-endian
 * article number. formatMenuSource repeats the automatic numbering so that "#N" appears only where
 * parsing would not give the same number by itself.
 */
#include "tools/formats/menu_source.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "platform/core/cp437.h"

namespace nk96tools {
namespace {

// A trailing '\r' is also stripped, so files with CRLF line ends read like LF files.
std::string_view trimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
// The left side strips only blanks and tabs; a '\r' can only stand at the end.
std::string_view trim(std::string_view s) {
    s = trimRight(s);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Only a whole decimal number from 1 to 65535 passes; "12a", an empty text and 0 are rejected,
// because 0 means "automatic" in Entry::fixed and "no article" in a record.
bool parseArticleNumber(std::string_view digits, uint16_t& out) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 65535)
        return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// A name in code page 437, or a FormatError that shows the offending character.
std::string nameBytes(std::string_view utf8, const std::string& file, int line) {
    // `bad` is where conversion stopped; decoding the character there either names it in the
    // message or shows that the text is not valid UTF-8 at all.
    size_t bad = 0;
    auto converted = platform::cp437::fromUtf8(utf8, &bad);
    if (!converted) {
        size_t i = bad;
        auto c = platform::cp437::decodeUtf8(utf8, i);
        if (!c) fail(file, line, "the line is not valid UTF-8");
        std::string shown;
        platform::cp437::appendUtf8(shown, *c);
        fail(file, line, "the character '" + shown + "' has no code page 437 form");
    }
    // A control character is a slip of the keyboard: the menu file would keep it, but written
    // back as source it would come out as a blank or a glyph.
    for (size_t i = 0; i < utf8.size();) {
        auto c = platform::cp437::decodeUtf8(utf8, i);
        if (c && (*c < 0x20 || *c == 0x7F))
            fail(file, line, "a control character (code " + std::to_string(*c) + ") in the name");
    }
    return *converted;
}

// name[0] is the length byte and the text follows it, cut to kMaxNameLength; callers check the
// length first and give their own error.
MenuRecord makeRecord(uint8_t level, std::string_view name, uint16_t article) {
    MenuRecord r;
    r.level = level;
    size_t n = std::min(name.size(), kMaxNameLength);
    r.name[0] = static_cast<uint8_t>(n);
    std::copy_n(reinterpret_cast<const uint8_t*>(name.data()), n, r.name.begin() + 1);
    r.article = article;
    return r;
}

}  // namespace

std::string MenuRecord::nameText() const {
    // A decoded record may carry any length byte, so it is clamped to keep the read inside the
    // name bytes.
    size_t n = std::min<size_t>(name[0], 20);
    return std::string(reinterpret_cast<const char*>(name.data() + 1), n);
}

namespace {

// An entry of the menu source as read, before its article gets a number.
struct Entry {
    int line;
    std::string name;
    std::string file;    // article source, may be empty
    // A fixed number and a file can both be given; "-> #7" alone refers to number 7 without a
    // file.
    uint16_t fixed = 0;  // explicit number, 0 = automatic
    // Set by any "->", even one without a file, so the entry cannot open a sub-menu.
    bool article = false;
};

// The lines of the text with their numbers, without the byte order mark.
std::vector<std::pair<int, std::string_view>> splitLines(std::string_view text) {
    // A UTF-8 byte order mark is skipped so that it does not become part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::pair<int, std::string_view>> lines;
    int lineNo = 0;
    while (!text.empty()) {
        // A last line without '\n' is kept, and a final '\n' adds no empty line; "a\nb\n" gives
        // (1,"a") and (2,"b").
        size_t nl = text.find('\n');
        lines.emplace_back(++lineNo, text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return lines;
}

// "@first LEVEL ARTICLE NAME": record 1, which no panel shows.
MenuRecord readFirstRecord(std::string_view body, const std::string& file, int lineNo) {
    // Skips "@first". For "@first 1 0 Titel" this gives level "1" and article "0", and the name is
    // everything after the next blank, so it may contain blanks or be empty.
    std::string_view rest = trim(body.substr(6));
    size_t sp1 = rest.find(' ');
    std::string_view lv = rest.substr(0, sp1);
    rest = sp1 == std::string_view::npos ? std::string_view() : trim(rest.substr(sp1));
    size_t sp2 = rest.find(' ');
    std::string_view art = rest.substr(0, sp2);
    std::string_view name =
        sp2 == std::string_view::npos ? std::string_view() : rest.substr(sp2 + 1);
    unsigned level = 0, article = 0;
    auto r1 = std::from_chars(lv.data(), lv.data() + lv.size(), level);
    auto r2 = std::from_chars(art.data(), art.data() + art.size(), article);
    if (lv.empty() || art.empty() || r1.ec != std::errc() || r2.ec != std::errc() ||
        r1.ptr != lv.data() + lv.size() || r2.ptr != art.data() + art.size() || level > 255 ||
        article > 65535)
        fail(file, lineNo, "write @first LEVEL ARTICLE NAME, for example @first 1 0 Titel");
    std::string bytes = nameBytes(name, file, lineNo);
    if (bytes.size() > kMaxNameLength)
        fail(file, lineNo,
             "the name has " + std::to_string(bytes.size()) + " characters; a name has at most 20");
    return makeRecord(static_cast<uint8_t>(level), bytes, static_cast<uint16_t>(article));
}

// The part after "->": the article's source file and an optional fixed number "#N".
void readArticleRef(std::string_view ref, const std::string& file, int lineNo, Entry& e) {
    e.article = true;
    // Only the last '#' can start the number, and only at the start or after a blank, so "a#1.txt"
    // stays a file name while "intro.txt #7" gives file "intro.txt" and number 7.
    size_t hash = ref.rfind('#');
    if (hash != std::string_view::npos && (hash == 0 || ref[hash - 1] == ' ')) {
        if (!parseArticleNumber(ref.substr(hash + 1), e.fixed))
            fail(file, lineNo,
                 "article number '" + std::string(ref.substr(hash + 1)) +
                     "': write #N with N from 1 to 65535");
        ref = trim(ref.substr(0, hash));
    }
    if (ref.empty() && e.fixed == 0)
        fail(file, lineNo, "'->' must be followed by the article's source file");
    // Written back without its number, such a name would read as one.
    for (size_t k = 0; k < ref.size(); ++k)
        if (ref[k] == '#' && (k == 0 || ref[k - 1] == ' '))
            fail(file, lineNo,
                 "the file name '" + std::string(ref) +
                     "' has a '#' where an article number starts; rename the file");
    e.file = std::string(ref);
}

// The tree's shape so far, which each new entry must fit.
struct Shape {
    // Counts level-1 entries against the four buttons of the top panel.
    size_t roots = 0;
    // Zero before the first entry, so that entry must have level 1.
    int previousLevel = 0;
    bool previousIsArticle = false;
};

// One entry line at `indent` blanks; checks where it may stand in the tree.
Entry readEntry(std::string_view body, size_t indent, const std::string& file, int lineNo,
                size_t records, Shape& shape) {
    if (indent % 2 != 0)
        fail(file, lineNo,
             "indentation of " + std::to_string(indent) + " blanks; use two blanks per level");
    // Two blanks per level: 0 blanks give level 1 and 4 blanks give level 3.
    int level = static_cast<int>(indent / 2) + 1;
    if (level > kMaxLevel)
        fail(file, lineNo, "level " + std::to_string(level) + ": the menu has at most four levels");
    // Going back up may skip any number of levels, but going down only one.
    if (level > shape.previousLevel + 1)
        fail(file, lineNo,
             shape.previousLevel == 0
                 ? "the first entry must not be indented (it starts the root menu)"
                 : "skipped level: an entry of level " + std::to_string(level) +
                       " under an entry of level " + std::to_string(shape.previousLevel) +
                       "; a sub-menu is exactly one level deeper");
    // An entry one level deeper than an article line would become that article's child.
    if (level > shape.previousLevel && shape.previousIsArticle)
        fail(file, lineNo, "the entry above opens an article, so it cannot have a sub-menu");

    Entry e;
    e.line = lineNo;
    std::string_view namePart = body;
    // The last "->" splits the line, so a name may itself contain "->".
    size_t arrow = body.rfind("->");
    if (arrow != std::string_view::npos) {
        namePart = trim(body.substr(0, arrow));
        readArticleRef(trim(body.substr(arrow + 2)), file, lineNo, e);
    }
    e.name = nameBytes(namePart, file, lineNo);
    if (e.name.empty()) fail(file, lineNo, "the entry has no name");
    size_t maxLength = level == 1 ? kMaxRootNameLength : kMaxNameLength;
    if (e.name.size() > maxLength)
        fail(file, lineNo,
             "the name '" + std::string(namePart) + "' has " + std::to_string(e.name.size()) +
                 " characters; at most " + std::to_string(maxLength) +
                 (level == 1 ? " on the top level (the width of its buttons)" : ""));
    // The count only grows for level-1 entries, because of the short-circuit.
    if (level == 1 && ++shape.roots > kMaxRootEntries)
        fail(file, lineNo, "a fifth entry on the top level; its panel has four buttons");
    // `records` already includes record 1, so records + 1 is the count once this entry is added.
    if (records + 1 > kMaxMenuRecords)
        fail(file, lineNo,
             "this is record 151; the menu file holds at most 150 records (the first one is "
             "never shown)");
    // The shape changes only after every check has passed; readEntries reads the new level from
    // it.
    shape.previousLevel = level;
    shape.previousIsArticle = e.article;
    return e;
}

// Reads every line: "@first" sets records[0], each entry adds its record (article 0 for now).
std::vector<Entry> readEntries(std::string_view text, const std::string& file,
                               std::vector<MenuRecord>& records) {
    std::vector<Entry> entries;
    bool sawFirst = false;
    Shape shape;
    for (auto [lineNo, raw] : splitLines(text)) {
        std::string_view line = trimRight(raw);
        size_t indent = 0;
        while (indent < line.size() && line[indent] == ' ') ++indent;
        std::string_view body = line.substr(indent);
        if (body.empty()) continue;
        // A tab is rejected even after some blanks, because the level is counted in blanks.
        if (body[0] == '\t') fail(file, lineNo, "indent with blanks, two per level, not tabs");
        // '#' after the indent marks a comment line, so no entry name can start with '#'.
        if (body[0] == '#') continue;
        if (body.starts_with("@first")) {
            if (!entries.empty() || sawFirst)
                fail(file, lineNo, "@first must come before the first entry, once");
            // Replaces the placeholder that parseMenuSource put first.
            records[0] = readFirstRecord(body, file, lineNo);
            sawFirst = true;
            continue;
        }
        entries.push_back(readEntry(body, indent, file, lineNo, records.size(), shape));
        // Record i + 1 belongs to entry i, because record 1 comes first; its article is set later
        // by numberArticles.
        records.push_back(
            makeRecord(static_cast<uint8_t>(shape.previousLevel), entries.back().name, 0));
    }
    if (entries.empty()) fail(file, 0, "the menu has no entries");
    return entries;
}

// Numbering: in menu order from 1, going on after a number fixed with #N; a file named again
// keeps its first number.
void numberArticles(const std::vector<Entry>& entries, const std::string& file, MenuSource& out) {
    std::map<std::string, uint16_t> numberOfFile;
    // SIZE_MAX marks a number so far used only by references without a file.
    std::map<uint16_t, size_t> refOfNumber;  // index into out.articles, or SIZE_MAX
    unsigned highest = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& p = entries[i];
        if (!p.article) continue;
        uint16_t number = p.fixed;
        if (number == 0) {
            auto known = numberOfFile.find(p.file);
            if (known != numberOfFile.end()) {
                number = known->second;
            } else {
                // Fails once 65535 has been used, because no higher number is left.
                if (highest >= 65535) fail(file, p.line, "no article number is left");
                number = static_cast<uint16_t>(highest + 1);
            }
        }
        // A fixed number raises the counter: a.txt, b.txt #10, c.txt get 1, 10 and 11, and a.txt
        // named again gets 1.
        highest = std::max<unsigned>(highest, number);
        auto seen = refOfNumber.find(number);
        if (seen != refOfNumber.end()) {
            std::string other = seen->second == SIZE_MAX ? "" : out.articles[seen->second].file;
            // One number may serve fileless references and one file; two different files clash.
            if (!p.file.empty() && !other.empty() && other != p.file)
                fail(file, p.line,
                     "article number " + std::to_string(number) + " is already given to " + other);
            // If fileless references used the number first, the first file to use it takes it.
            if (!p.file.empty() && other.empty()) {
                refOfNumber[number] = out.articles.size();
                out.articles.push_back({number, p.file, p.line});
            }
        } else if (!p.file.empty()) {
            refOfNumber[number] = out.articles.size();
            out.articles.push_back({number, p.file, p.line});
        } else {
            refOfNumber[number] = SIZE_MAX;
        }
        if (!p.file.empty() && !numberOfFile.count(p.file)) numberOfFile[p.file] = number;
        // i + 1 again skips record 1.
        out.records[i + 1].article = number;
    }
}

void warnAboutEmptyEntries(const std::vector<Entry>& entries, const std::string& file,
                           const std::vector<MenuRecord>& records, Warnings& warnings) {
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& p = entries[i];
        // An entry has children when the next record is deeper; the last entry has no next record.
        bool hasChildren = i + 2 < records.size() && records[i + 2].level > records[i + 1].level;
        if (!p.article && !hasChildren)
            warnings.push_back(where(file, p.line) + ": '" + std::string(p.name) +
                               "' has neither an article nor a sub-menu; choosing it does "
                               "nothing");
    }
}

}  // namespace

MenuSource parseMenuSource(std::string_view text, const std::string& file, Warnings& warnings) {
    MenuSource out;
    // An "@first" line replaces this record; formatMenuSource leaves out "@first" when it still
    // equals this.
    out.records.push_back(makeRecord(1, "", 0));  // record 1: in no list, never shown
    std::vector<Entry> entries = readEntries(text, file, out.records);
    numberArticles(entries, file, out);
    warnAboutEmptyEntries(entries, file, out.records, warnings);
    return out;
}

std::vector<uint8_t> encodeMenuFile(const std::vector<MenuRecord>& records) {
    std::vector<uint8_t> out;
    out.reserve(records.size() * kMenuRecordSize);
    for (const MenuRecord& r : records) {
        out.push_back(r.level);
        out.insert(out.end(), r.name.begin(), r.name.end());
        // Little-endian: article 300 is written as 0x2C, then 0x01.
        out.push_back(static_cast<uint8_t>(r.article & 0xFF));
        out.push_back(static_cast<uint8_t>(r.article >> 8));
    }
    return out;
}

// Checks only the size and the count of records; levels and length bytes are taken as they are.
std::vector<MenuRecord> decodeMenuFile(std::span<const uint8_t> bytes, const std::string& file) {
    if (bytes.size() % kMenuRecordSize != 0)
        fail(file, 0,
             std::to_string(bytes.size()) + " bytes is not a whole number of 24-byte menu records");
    if (bytes.size() / kMenuRecordSize > kMaxMenuRecords)
        fail(file, 0,
             std::to_string(bytes.size() / kMenuRecordSize) +
                 " records; the reader takes at most 150");
    std::vector<MenuRecord> out;
    for (size_t at = 0; at < bytes.size(); at += kMenuRecordSize) {
        MenuRecord r;
        r.level = bytes[at];
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 1), 21, r.name.begin());
        r.article = static_cast<uint16_t>(bytes[at + 22] | (bytes[at + 23] << 8));
        out.push_back(r);
    }
    return out;
}

std::string formatMenuSource(const std::vector<MenuRecord>& records,
                             const std::map<uint16_t, std::string>& files) {
    std::string out;
    auto utf8 = [](const MenuRecord& r) { return platform::cp437::toUtf8(r.nameText()); };
    if (!records.empty()) {
        const MenuRecord& first = records[0];
        // The default record 1 is given no "@first" line, because parsing supplies it by itself.
        if (!(first == makeRecord(1, "", 0)))
            out += "@first " + std::to_string(first.level) + " " + std::to_string(first.article) +
                   " " + utf8(first) + "\n";
    }
    unsigned highest = 0;
    std::map<std::string, uint16_t> numberOfFile;
    for (size_t i = 1; i < records.size(); ++i) {
        const MenuRecord& r = records[i];
        // Clamped so that any level byte gives a bounded indent; parsing still rejects levels
        // above kMaxLevel.
        int level = std::clamp<int>(r.level, 1, 8);
        out += std::string(2 * static_cast<size_t>(level - 1), ' ') + utf8(r);
        if (r.article != 0) {
            auto f = files.find(r.article);
            // A number with no file in `files` is written as "-> #N".
            std::string fileName = f == files.end() ? "" : f->second;
            out += " ->";
            // Repeats numberArticles: a known file gets its first number and a new file gets
            // highest + 1. For articles 1, 10 and 11 in a.txt, b.txt and c.txt this writes "->
            // a.txt", "-> b.txt #10" and "-> c.txt".
            uint16_t automatic = 0;
            auto known = numberOfFile.find(fileName);
            if (!fileName.empty() && known != numberOfFile.end())
                automatic = known->second;
            else if (!fileName.empty())
                automatic = static_cast<uint16_t>(std::min(highest + 1, 65535u));
            if (!fileName.empty()) out += " " + fileName;
            // Without a file, `automatic` stays 0, so a fileless reference always gets its "#N".
            if (automatic != r.article) out += " #" + std::to_string(r.article);
            // Every article raises the counter, as in numberArticles, so later automatic numbers
            // match on parsing.
            highest = std::max<unsigned>(highest, r.article);
            if (!fileName.empty() && !numberOfFile.count(fileName))
                numberOfFile[fileName] = r.article;
        }
        out += "\n";
    }
    return out;
}

}  // namespace nk96tools
