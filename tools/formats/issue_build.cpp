/*
 * Turns an issue description (issue.txt) with its source files into the reader's data folder, and
 * a data folder back into sources. buildIssue parses the manifest, then each build step adds
 * entries to one map from data file name to bytes (menu and articles, setup, pictures, driver,
 * music, identity), and installDataFolder writes the map as a new version of the destination
 * through FolderUpdate. unpackIssue runs the other way: DataFolder lists the data files by
 * lower-case name, each unpack step takes its files, writes sources into a FolderUpdate and adds
 * lines to the manifest text, choosing a source form only when building it again gives the same
 * bytes. dataFileOf decides for both directions which files belong to an issue.
 */
#include "tools/formats/issue_build.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "platform/core/data_scramble.h"
#include "platform/gfx/user_driver.h"
#include "platform/sound/mod_writer.h"
#include "tools/formats/article_source.h"
#include "tools/formats/file_io.h"
#include "tools/formats/folder_update.h"
#include "tools/formats/identity_file.h"
#include "tools/formats/menu_source.h"
#include "tools/formats/picture.h"
#include "tools/formats/setup_file.h"

namespace nk96tools {
namespace {

using Bytes = std::vector<uint8_t>;

// The names the reader uses in its data directory.
constexpr const char* kMenuName = "nk96menu.___";
constexpr const char* kSetupName = "setup.nkm";
constexpr const char* kDriverName = "NK.NKG";
constexpr const char* kTitleName = "intro96.nkg";
constexpr const char* kMainName = "main96.nkg";
// "gedudel3.nkm"; written in lower case, which dataFileOf compares against directly.
std::string musicName(unsigned n) {
    return "gedudel" + std::to_string(n) + ".nkm";
}
// "NK96_3.NKT"; the number has no leading zeros.
std::string articleName(unsigned n) {
    return "NK96_" + std::to_string(n) + ".NKT";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The articles, pictures, driver, music and identity file are scrambled with the data key; the
// menu and setup files are written as they are. Unpack reads them back with the same scrambleBytes
// call.
Bytes scrambled(Bytes bytes) {
    platform::scrambleBytes(bytes, platform::dataKey());
    return bytes;
}

Bytes builtinDriver() {
    return gfx::buildDriverFile(gfx::svga256DriverInfo());
}
Bytes builtinModule() {
    return sound::mod::demoModule();
}

// A module counts as MOD when one of these four-byte tags sits at offset 1080, so files shorter
// than 1084 bytes never qualify.
bool hasModSignature(const Bytes& b) {
    static const char* kSignatures[] = {"M.K.", "M!K!", "FLT4", "4CHN",
                                        "6CHN", "FLT8", "OCTA", "8CHN"};
    if (b.size() < 1084) return false;
    for (const char* s : kSignatures)
        if (std::equal(s, s + 4, b.begin() + 1080)) return true;
    return false;
}

// The whole string must be digits within `max`: "12" passes, "" and "12a" fail, and "-1" fails
// because from_chars takes no sign for unsigned.
bool parseUnsigned(std::string_view s, unsigned max, unsigned& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out <= max;
}

// The files of a data folder that belong to an issue, under the names the reader opens (in any
// letter case, as DOS finds them). One rule for what build replaces and what unpack reads.
enum class DataKind { Menu, Setup, Article, Music, Title, Main, Driver, Identity };
struct DataFile {
    DataKind kind;
    unsigned number = 0;  // of an article or a music module
};

std::optional<DataFile> dataFileOf(const std::string& fileName) {
    std::string name = lower(fileName);
    if (name == lower(kMenuName)) return DataFile{DataKind::Menu};
    if (name == lower(kSetupName)) return DataFile{DataKind::Setup};
    if (name == lower(kTitleName)) return DataFile{DataKind::Title};
    if (name == lower(kMainName)) return DataFile{DataKind::Main};
    if (name == lower(kDriverName)) return DataFile{DataKind::Driver};
    if (name == lower(kIdentityName)) return DataFile{DataKind::Identity};
    // Numbered names count only in the form the reader writes the number in ("NK96_7.NKT", not
    // "NK96_007.NKT").
    unsigned n = 0;
    // The digits lie between the 5-character "nk96_" and the 4-character ".nkt". "nk96_007.nkt"
    // parses as 7, but articleName(7) is "nk96_7.nkt", so it is not an issue file; article 0 is
    // never one.
    if (name.starts_with("nk96_") && name.ends_with(".nkt") &&
        parseUnsigned(std::string_view(name).substr(5, name.size() - 9), 65535, n) && n != 0 &&
        lower(articleName(n)) == name)
        return DataFile{DataKind::Article, n};
    // Music numbers run from 0 to 255, and 0 is allowed, unlike for articles.
    if (name.starts_with("gedudel") && name.ends_with(".nkm") &&
        parseUnsigned(std::string_view(name).substr(7, name.size() - 11), 255, n) &&
        musicName(n) == name)
        return DataFile{DataKind::Music, n};
    return std::nullopt;
}

// Refuses a pair of folders of which one lies in the other (or that are one): the new version
// of `dest` replaces all of it, and a build replaces the issue files in it.
void checkApart(const fs::path& source, const fs::path& dest, const std::string& sourceRole) {
    // If weakly_canonical fails, the lexically normalised absolute path is used, so the check
    // still runs; a trailing separator is dropped as in FolderUpdate.
    auto real = [](const fs::path& p) {
        std::error_code ec;
        fs::path r = fs::weakly_canonical(fs::absolute(p, ec), ec);
        if (ec) r = fs::absolute(p, ec).lexically_normal();
        return r.has_filename() ? r : r.parent_path();
    };
    // Compares whole path elements, so "/a/bc" is not within "/a/b", while "/a/b/c" is.
    auto within = [](const fs::path& outer, const fs::path& inner) {
        auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
        return o == outer.end();
    };
    fs::path s = real(source), d = real(dest);
    std::string what;
    if (s == d)
        what = "is the " + sourceRole + " folder itself";
    else if (within(s, d))
        what = "lies in the " + sourceRole + " folder " + source.string();
    else if (within(d, s))
        what = "holds the " + sourceRole + " folder " + source.string();
    else
        return;
    throw FormatError(dest.string() + ": " + what + "; give a folder outside it");
}

// One KEY = VALUE line of issue.txt, with its line number for messages.
struct ManifestLine {
    std::string key;
    unsigned number = 0;  // for "music N" and "article N"
    std::string value;
    int line = 0;
};

// Only blanks and tabs are trimmed at the front; a CR is also trimmed at the end, so CR LF files
// read as LF files.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<ManifestLine> parseManifest(const std::string& text, const std::string& file) {
    static const std::set<std::string> kKeys = {"menu",          "setup",        "setup-file",
                                                "title-picture", "main-picture", "driver",
                                                "music",         "article"};
    std::vector<ManifestLine> out;
    std::set<std::string> seen;
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    int lineNo = 0;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = trim(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        ++lineNo;
        // Empty lines and lines starting with '#' are skipped but still counted, so later messages
        // give the right line.
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail(file, lineNo, "write KEY = VALUE");
        ManifestLine m;
        m.line = lineNo;
        // A key may carry a number after a blank: in "article 12 = a.txt" the key is "article",
        // the value "a.txt", and the number is read below.
        std::string_view key = trim(line.substr(0, eq));
        m.value = std::string(trim(line.substr(eq + 1)));
        size_t space = key.find(' ');
        m.key = std::string(key.substr(0, space));
        if (!kKeys.count(m.key) && !isIdentityKey(m.key))
            fail(file, lineNo,
                 "unknown key '" + m.key +
                     "' (known: menu, setup, setup-file, title-picture, main-picture, driver, "
                     "music N, article N, root-title, window-title, imprint, closing-text, "
                     "identity-file)");
        bool numbered = m.key == "music" || m.key == "article";
        if (numbered) {
            std::string_view n = space == std::string_view::npos ? "" : trim(key.substr(space));
            unsigned max = m.key == "music" ? 255 : 65535;
            // Articles run from 1 to 65535 and music from 0 to 255, matching the names dataFileOf
            // accepts.
            if (!parseUnsigned(n, max, m.number) || (m.key == "article" && m.number == 0))
                fail(file, lineNo,
                     "write '" + m.key + " N = FILE' with N from " +
                         (m.key == "music" ? "0" : "1") + " to " + std::to_string(max));
        } else if (space != std::string_view::npos) {
            fail(file, lineNo, "unknown key '" + std::string(key) + "'");
        }
        if (m.value.empty()) fail(file, lineNo, "'" + std::string(key) + "' has no value");
        // Duplicates are judged by key and number together: "music 1" and "music 2" may both
        // appear, "menu" only once.
        std::string id = m.key + (numbered ? " " + std::to_string(m.number) : "");
        if (!seen.insert(id).second) fail(file, lineNo, "'" + id + "' is given twice");
        out.push_back(m);
    }
    if (seen.count("setup") && seen.count("setup-file"))
        fail(file, 0, "give either 'setup' or 'setup-file', not both");
    return out;
}

// A file that a source names: a relative path without "..", looked up next to the file that
// names it, then in each of `assets`. Sources are read only from where the issue's author put
// them: an absolute path or one that climbs out would take any file of the system into the
// issue.
fs::path locate(const fs::path& baseDir, const std::string& name,
                const std::vector<fs::path>& assets, const std::string& label) {
    fs::path relative(name);
    bool climbs = false;
    // Any ".." element counts, even one that would come back down, as in "a/../b".
    for (const fs::path& part : relative) climbs |= part == "..";
    if (relative.is_absolute() || relative.has_root_name() || climbs)
        throw FormatError(label + ": '" + name +
                          "' leaves the sources; name a file below the folder of the file that "
                          "names it (no absolute path, no '..')");
    std::error_code ec;
    fs::path candidate = baseDir / relative;
    // The folder of the naming file comes first, then each asset folder in the order given; the
    // first regular file found is used.
    if (fs::is_regular_file(candidate, ec)) return candidate;
    for (const fs::path& dir : assets)
        if (fs::is_regular_file(dir / relative, ec)) return dir / relative;
    std::string looked = baseDir.string();
    for (const fs::path& dir : assets) looked += ", " + dir.string();
    throw FormatError(label + ": the file '" + name + "' is not there (looked in " + looked + ")");
}

// The extension is compared in lower case, so "MENU.TXT" counts as ".txt".
bool isExtension(const std::string& name, const char* ext) {
    return lower(fs::path(name).extension().string()) == ext;
}

// ---- build ----

// The issue description as read: its lines, and the folder its names are relative to.
struct Manifest {
    std::string name;  // as given, for messages
    fs::path dir;
    std::vector<ManifestLine> lines;

    // Gives the first line with `key`; parseManifest allows only one line per unnumbered key.
    const ManifestLine* find(const std::string& key) const {
        for (const ManifestLine& m : lines)
            if (m.key == key) return &m;
        return nullptr;
    }
    std::string label(const ManifestLine& m) const { return where(name, m.line); }
};

// The data files a build makes: name in the data folder -> bytes as written.
using DataFiles = std::map<std::string, Bytes>;

Manifest readManifest(const fs::path& source) {
    std::error_code ec;
    // The source may be the folder holding kIssueFile or the manifest file itself.
    fs::path path = fs::is_directory(source, ec) ? source / kIssueFile : source;
    Manifest manifest;
    manifest.name = path.string();
    Bytes bytes = readWholeFile(path);
    manifest.lines = parseManifest(std::string(bytes.begin(), bytes.end()), manifest.name);
    manifest.dir = path.parent_path();
    // A bare "issue.txt" has an empty parent; "." keeps later joins relative to the working
    // folder.
    if (manifest.dir.empty()) manifest.dir = ".";
    return manifest;
}

Bytes readSource(const Manifest& manifest, const ManifestLine& m,
                 const std::vector<fs::path>& assets) {
    std::string label = manifest.label(m);
    return readWholeFile(locate(manifest.dir, m.value, assets, label), label);
}

// The menu file, and the article files of the articles that the menu source or the manifest
// names.
void buildMenuAndArticles(const Manifest& manifest, const std::vector<fs::path>& assets,
                          DataFiles& out, Warnings& warnings) {
    const ManifestLine* menuLine = manifest.find("menu");
    if (!menuLine) fail(manifest.name, 0, "no 'menu = FILE' line");
    std::string menuLabel = manifest.label(*menuLine);
    // The menu is looked up with no asset folders, so only next to the manifest.
    fs::path menuPath = locate(manifest.dir, menuLine->value, {}, menuLabel);
    std::map<unsigned, std::pair<fs::path, std::string>> articles;  // number -> (file, label)
    // A .txt menu is a menu source; anything else is taken as a finished menu file.
    if (isExtension(menuLine->value, ".txt")) {
        Bytes text = readWholeFile(menuPath, menuLabel);
        MenuSource menu =
            parseMenuSource(std::string(text.begin(), text.end()), menuPath.string(), warnings);
        out[kMenuName] = encodeMenuFile(menu.records);
        fs::path menuDir = menuPath.parent_path();
        for (const ArticleRef& a : menu.articles)
            articles[a.number] = {locate(menuDir, a.file, assets, where(menuPath.string(), a.line)),
                                  where(menuPath.string(), a.line)};
        std::set<unsigned> withFile;
        for (const ArticleRef& a : menu.articles) withFile.insert(a.number);
        // From the second record on, each record that names an article without any source gets a
        // warning.
        for (size_t i = 1; i < menu.records.size(); ++i) {
            unsigned n = menu.records[i].article;
            bool explicitLine = false;
            for (const ManifestLine& m : manifest.lines)
                explicitLine |= m.key == "article" && m.number == n;
            if (n != 0 && !withFile.count(n) && !explicitLine)
                warnings.push_back(menuPath.string() + ": article " + std::to_string(n) +
                                   " has no source file; the reader shows whatever it last "
                                   "unscrambled");
        }
    } else {
        Bytes raw = readWholeFile(menuPath, menuLabel);
        // The result is dropped; the call serves only to throw for a malformed file.
        decodeMenuFile(raw, menuLabel);  // checks the record size and count
        out[kMenuName] = raw;
    }
    // Manifest article lines come after the menu's, so for the same number the manifest's file
    // replaces the one the menu names.
    for (const ManifestLine& m : manifest.lines)
        if (m.key == "article")
            articles[m.number] = {locate(manifest.dir, m.value, assets, manifest.label(m)),
                                  manifest.label(m)};
    for (const auto& [number, ref] : articles) {
        const auto& [path, refLabel] = ref;
        Bytes bytes = readWholeFile(path, refLabel);
        // A .txt article is compiled from source; any other file is taken as a finished plain
        // article file, and both are then scrambled.
        if (isExtension(path.string(), ".txt"))
            bytes = compileArticle(std::string(bytes.begin(), bytes.end()), path.string());
        out[articleName(number)] = scrambled(bytes);
    }
}

SetupWords buildSetup(const Manifest& manifest, const std::vector<fs::path>& assets, DataFiles& out,
                      Warnings& warnings) {
    SetupWords setup = defaultSetup();
    if (const ManifestLine* s = manifest.find("setup")) {
        setup = parseSetupLine(s->value, manifest.name, s->line);
        out[kSetupName] = encodeSetup(setup);
    } else if (const ManifestLine* f = manifest.find("setup-file")) {
        Bytes raw = readSource(manifest, *f, assets);
        // A file shorter than kSetupFileSize is still written as given, but only with a warning,
        // and the default setup stays in use for the music check.
        if (raw.size() >= kSetupFileSize)
            setup = decodeSetup(raw, manifest.label(*f));
        else
            warnings.push_back(manifest.label(*f) + ": " + f->value + " has " +
                               std::to_string(raw.size()) +
                               " bytes; the reader refuses a setup file shorter than 18 bytes");
        out[kSetupName] = raw;
    } else {
        fail(manifest.name, 0,
             "no 'setup = ...' line (for example: setup = device 5, port 220, "
             "irq 5, dma 1, music 1, window animated)");
    }
    return setup;
}

// The PCX file of a picture line: "builtin" is drawn in memory and converted as its palette
// PNG would be, a PNG is converted, any other file is taken as a finished PCX file.
Bytes pictureFile(const Manifest& manifest, const ManifestLine& m,
                  const std::vector<fs::path>& assets, int maxColours,
                  const std::function<IndexedImage()>& builtin,
                  void (*check)(const IndexedImage&, const std::string&),
                  Bytes (*encode)(const IndexedImage&)) {
    std::string lineLabel = manifest.label(m);
    std::string l = lineLabel + ": " + m.value;
    IndexedImage image;
    if (m.value == "builtin") {
        if (!builtin) throw FormatError(l + ": this program draws no builtin picture");
        image = fitPalette(builtin(), maxColours, l);
    } else {
        fs::path p = locate(manifest.dir, m.value, assets, lineLabel);
        // A file that is not PNG is taken as a finished PCX file, with neither the colour limit
        // nor the picture check applied.
        if (!isExtension(m.value, ".png")) return readWholeFile(p, lineLabel);
        image = readPng(p.string(), maxColours, l);
    }
    // Builtin and PNG pictures both pass the program's picture check before encoding.
    check(image, l);
    return encode(image);
}

void buildPictures(const Manifest& manifest, const std::vector<fs::path>& assets,
                   const BuiltinPictures& builtin, DataFiles& out, Warnings& warnings) {
    if (const ManifestLine* m = manifest.find("main-picture")) {
        // The main picture is encoded with at most 16 colours, the title picture with at most 256.
        out[kMainName] = scrambled(
            pictureFile(manifest, *m, assets, 16, builtin.main, checkMainPicture, encodePcx16));
    } else {
        warnings.push_back(manifest.name +
                           ": no main-picture; the reader's main screen stays black");
    }
    if (const ManifestLine* m = manifest.find("title-picture")) {
        out[kTitleName] = scrambled(
            pictureFile(manifest, *m, assets, 256, builtin.title, checkTitlePicture, encodePcx256));
    } else {
        warnings.push_back(manifest.name + ": no title-picture; the title stays black");
    }
}

void buildDriver(const Manifest& manifest, const std::vector<fs::path>& assets, DataFiles& out,
                 Warnings& warnings) {
    const ManifestLine* m = manifest.find("driver");
    // The reader's title step renames what it unscrambled last into the driver file; without a
    // driver file that is the music module or nothing, and the reader stops with a run-time
    // error before its main screen.
    if (!m)
        fail(manifest.name, 0,
             "no 'driver = ...' line; the reader does not start without its graphics driver "
             "(write: driver = builtin)");
    Bytes driver = m->value == "builtin" ? builtinDriver() : readSource(manifest, *m, assets);
    gfx::DriverInfo info;
    // A driver that does not parse only gets a warning; it is still written, so any driver file
    // can be shipped.
    if (gfx::parseDriverFile(driver, info) != 0)
        warnings.push_back(manifest.label(*m) + ": " + m->value +
                           " is not a driver file the graphics library loads");
    out[kDriverName] = scrambled(driver);
}

void buildMusic(const Manifest& manifest, const std::vector<fs::path>& assets,
                const SetupWords& setup, DataFiles& out, Warnings& warnings) {
    bool haveMusic = false;
    for (const ManifestLine& m : manifest.lines) {
        if (m.key != "music") continue;
        Bytes module = m.value == "builtin" ? builtinModule() : readSource(manifest, m, assets);
        if (!hasModSignature(module))
            warnings.push_back(manifest.label(m) + ": " + m.value +
                               " has no MOD signature (M.K., FLT4, ...) at offset 1080");
        out[musicName(m.number)] = scrambled(module);
        // The low byte of setup word 6 is the music number the setup plays, so a module with that
        // number satisfies the check below.
        haveMusic |= m.number == (setup.words[6] & 0xFF);
    }
    if (!haveMusic && setup.words[0] != 7)
        warnings.push_back(manifest.name + ": the setup plays music " +
                           std::to_string(setup.words[6] & 0xFF) + ", but no 'music " +
                           std::to_string(setup.words[6] & 0xFF) + "' line gives it");
}

// The issue's own texts (root title, window title, imprint, closing text), when it gives them.
void buildIdentity(const Manifest& manifest, const std::vector<fs::path>& assets, DataFiles& out,
                   Warnings& warnings) {
    std::vector<IdentityKey> keys;
    for (const ManifestLine& m : manifest.lines)
        if (isIdentityKey(m.key)) keys.push_back({m.key, m.value, m.line});
    auto locateFile = [&](const std::string& name, const std::string& label) {
        return locate(manifest.dir, name, assets, label);
    };
    // Nothing is added when no identity key is given, so an old identity file is then dropped by
    // installDataFolder's filter.
    if (auto identity = buildIdentityFile(keys, manifest.name, locateFile, warnings))
        out[kIdentityName] = scrambled(*identity);
}

// Writes the data folder as a new version of `dest`: what `dest` holds besides issue files
// (the reader's scratch file, say) stays; issue files of an earlier build that this one no
// longer makes go.
void installDataFolder(const DataFiles& files, const fs::path& dest, Warnings& warnings) {
    FolderUpdate update(dest);
    for (const auto& [name, bytes] : files) update.write(name, bytes);
    // The filter keeps only files that are not issue files, so issue files of an earlier build
    // that this build did not write disappear.
    update.commit([](const std::string& name) { return !dataFileOf(name); }, warnings);
}

// ---- unpack ----

// The files of a data folder by lower-case name. Unpack takes them one by one; the ones left
// are reported.
class DataFolder {
  public:
    explicit DataFolder(const fs::path& dir) : dir_(dir) {
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code e2;
            // Only regular files are listed, by lower-case name; when two names differ only in
            // letter case, the map holds one of them.
            if (it->is_regular_file(e2)) files_[lower(it->path().filename().string())] = it->path();
        }
        if (ec) throw FormatError(dir.string() + ": cannot read the folder (" + ec.message() + ")");
    }
    const std::map<std::string, fs::path>& files() const { return files_; }
    // Marks the file as used, so warnUnused does not report it, and reads it unchanged.
    std::optional<Bytes> take(const std::string& name) {
        auto it = files_.find(lower(name));
        if (it == files_.end()) return std::nullopt;
        used_.insert(it->first);
        return readWholeFile(it->second);
    }
    // Reverses the scrambling that build applies, with the same call and the same key.
    std::optional<Bytes> takeUnscrambled(const std::string& name) {
        std::optional<Bytes> b = take(name);
        if (b) platform::scrambleBytes(*b, platform::dataKey());
        return b;
    }
    void warnUnused(Warnings& warnings) const {
        for (const auto& [name, path] : files_)
            if (!used_.count(name))
                warnings.push_back(path.string() + ": not part of an issue's sources; left out");
    }
    std::string name() const { return dir_.string(); }

  private:
    fs::path dir_;
    std::map<std::string, fs::path> files_;
    std::set<std::string> used_;
};

// The sources being written: the files in the new folder and the issue description.
struct SourceTree {
    FolderUpdate& folder;
    std::string manifest;

    // Every source goes through the FolderUpdate, so nothing reaches the destination before the
    // commit.
    void write(const std::string& name, const Bytes& bytes) { folder.write(name, bytes); }
    void writeText(const std::string& name, const std::string& text) {
        write(name, Bytes(text.begin(), text.end()));
    }
    // Manifest lines are collected in memory and written as kIssueFile at the end of the unpack.
    void line(const std::string& key, const std::string& value) {
        manifest += key + " = " + value + "\n";
    }
};

// Article sources as text where the text compiles to the same bytes, else the plain file.
// Gives the source file of each article number.
std::map<uint16_t, std::string> unpackArticles(DataFolder& data, SourceTree& out,
                                               Warnings& warnings) {
    std::map<uint16_t, std::string> articleFiles;
    for (const auto& [name, path] : data.files()) {
        std::optional<DataFile> file = dataFileOf(name);
        if (!file || file->kind != DataKind::Article) continue;
        auto n = static_cast<uint16_t>(file->number);
        // The name comes from files(), so take finds it and the value is always present.
        Bytes plain = *data.takeUnscrambled(name);
        // Article sources go to "artikel/nk96_N", with .txt or .nkt added once the form is chosen.
        std::string sourceName = "artikel/nk96_" + std::to_string(n);
        std::optional<std::string> text = decompileArticle(plain);
        bool asText = false;
        if (text) {
            try {
                // The text is kept only if compiling it gives exactly the plain bytes; a compile
                // error counts as a mismatch.
                asText = compileArticle(*text, sourceName) == plain;
            } catch (const FormatError&) {
                asText = false;
            }
        }
        if (asText) {
            out.writeText(sourceName + ".txt", *text);
            articleFiles[n] = sourceName + ".txt";
        } else {
            out.write(sourceName + ".nkt", plain);
            articleFiles[n] = sourceName + ".nkt";
            warnings.push_back(path.string() +
                               ": kept as a plain article file (its markup is not in the form "
                               "the colour tags give)");
        }
    }
    return articleFiles;
}

// The menu source where it gives the same menu file back, else the menu file itself; then the
// articles that the menu does not name.
void unpackMenu(DataFolder& data, const std::map<uint16_t, std::string>& articleFiles,
                SourceTree& out, Warnings& warnings) {
    std::optional<Bytes> menuBytes = data.take(kMenuName);
    if (!menuBytes) throw FormatError(data.name() + ": no menu file " + kMenuName);
    // A menu file with a wrong record size or count throws here and ends the unpack.
    std::vector<MenuRecord> records = decodeMenuFile(*menuBytes, kMenuName);
    std::set<uint16_t> inMenu;
    bool menuAsText = false;
    // The source names the article files chosen above, so parsing it back tells which articles the
    // menu covers.
    std::string menuText = formatMenuSource(records, articleFiles);
    try {
        Warnings ignored;
        MenuSource back = parseMenuSource(menuText, "menu.txt", ignored);
        // The menu source is used only if parsing and encoding it gives exactly the same menu
        // file.
        menuAsText = encodeMenuFile(back.records) == *menuBytes;
        for (const ArticleRef& a : back.articles) inMenu.insert(a.number);
    } catch (const FormatError&) {
        menuAsText = false;
    }
    if (menuAsText) {
        out.writeText("menu.txt", menuText);
        out.line("menu", "menu.txt");
    } else {
        // A kept menu file names no source files, so every article then needs an "article N" line.
        inMenu.clear();
        out.write(kMenuName, *menuBytes);
        out.line("menu", kMenuName);
        warnings.push_back(data.name() +
                           ": the menu file is kept as it is (it cannot be written "
                           "as a menu source)");
    }
    // Articles the menu source does not name get their own manifest line, so the build still
    // writes them.
    for (const auto& [n, file] : articleFiles)
        if (!inMenu.count(n)) out.line("article " + std::to_string(n), file);
}

void unpackSetup(DataFolder& data, SourceTree& out, Warnings& warnings) {
    if (std::optional<Bytes> setup = data.take(kSetupName)) {
        // Only a file of exactly kSetupFileSize bytes becomes a setup line; any other size is kept
        // as a file under setup-file.
        if (setup->size() == kSetupFileSize) {
            out.line("setup", formatSetupLine(decodeSetup(*setup, kSetupName)));
        } else {
            out.write(kSetupName, *setup);
            out.line("setup-file", kSetupName);
        }
    } else {
        warnings.push_back(data.name() + ": no setup file; the sources get the default setup");
        // With no setup file, the default setup is written, since a build refuses sources without
        // a setup.
        out.line("setup", formatSetupLine(defaultSetup()));
    }
}

// A picture as PNG when the PNG gives the same file back, else the PCX file itself.
void unpackPicture(DataFolder& data, const char* dataName, const char* key, const char* base,
                   bool sixteen, SourceTree& out, Warnings& warnings) {
    std::optional<Bytes> pcx = data.takeUnscrambled(dataName);
    if (!pcx) {
        warnings.push_back(data.name() + ": no " + dataName);
        return;
    }
    std::string png = std::string(base) + ".png";
    std::optional<Bytes> pngBytes;
    try {
        // Two round trips must match: PCX to image to PCX, then image to PNG to image to PCX, so a
        // build from the PNG gives the same PCX bytes.
        IndexedImage image = sixteen ? decodePcx16(*pcx, dataName) : decodePcx256(*pcx, dataName);
        if ((sixteen ? encodePcx16(image) : encodePcx256(image)) == *pcx) {
            Bytes bytes = encodePng(image);
            IndexedImage back = decodePng(bytes, sixteen ? 16 : 256, png);
            if ((sixteen ? encodePcx16(back) : encodePcx256(back)) == *pcx) pngBytes = bytes;
        }
    } catch (const FormatError&) {
        pngBytes.reset();
    }
    if (pngBytes) {
        out.write(png, *pngBytes);
        out.line(key, png);
    } else {
        std::string name = std::string(base) + ".pcx";
        // The PCX file is kept unscrambled; a build takes a non-PNG picture as it is and scrambles
        // it again.
        out.write(name, *pcx);
        out.line(key, name);
    }
}

// Driver and music: "builtin" when they are this kit's own.
void unpackDriver(DataFolder& data, SourceTree& out, Warnings& warnings) {
    std::optional<Bytes> driver = data.takeUnscrambled(kDriverName);
    if (!driver) {
        // A build refuses sources without a driver, as the reader does not start without one.
        warnings.push_back(data.name() + ": no " + kDriverName +
                           " (the graphics driver, without which the reader does not start); "
                           "the sources name the builtin one");
        out.line("driver", "builtin");
    } else if (*driver == builtinDriver()) {
        out.line("driver", "builtin");
    } else {
        out.write("svga256.bgi", *driver);
        out.line("driver", "svga256.bgi");
    }
}

void unpackMusic(DataFolder& data, SourceTree& out) {
    for (const auto& [name, path] : data.files()) {
        std::optional<DataFile> file = dataFileOf(name);
        if (!file || file->kind != DataKind::Music) continue;
        std::string n = std::to_string(file->number);
        Bytes module = *data.takeUnscrambled(name);
        // A module equal to the demo module becomes "builtin"; any other module is written as
        // "gedudelN.mod".
        if (module == builtinModule()) {
            out.line("music " + n, "builtin");
        } else {
            std::string source = "gedudel" + n + ".mod";
            out.write(source, module);
            out.line("music " + n, source);
        }
    }
}

// The issue's own texts back as keys (and their text files), or as a plain file.
void unpackIdentity(DataFolder& data, SourceTree& out, Warnings& warnings) {
    std::optional<Bytes> plain = data.takeUnscrambled(kIdentityName);
    if (!plain) return;
    // unpackIdentityFile gives the issue.txt lines, which are added to the manifest text; its text
    // files go through the same folder.
    out.manifest += unpackIdentityFile(
        *plain,
        [&](const std::string& name, const std::string& text) { out.writeText(name, text); },
        data.name() + "/" + kIdentityName, warnings);
}

}  // namespace

void buildIssue(const fs::path& source, const fs::path& dest, const std::vector<fs::path>& assets,
                Warnings& warnings, const BuiltinPictures& builtin) {
    Manifest manifest = readManifest(source);
    // The check uses the manifest's folder, since that folder and `dest` must not lie in each
    // other.
    checkApart(manifest.dir, dest, "source");
    DataFiles files;
    buildMenuAndArticles(manifest, assets, files, warnings);
    SetupWords setup = buildSetup(manifest, assets, files, warnings);
    buildPictures(manifest, assets, builtin, files, warnings);
    buildDriver(manifest, assets, files, warnings);
    buildMusic(manifest, assets, setup, files, warnings);
    buildIdentity(manifest, assets, files, warnings);
    // Runs only after every source was read and converted, so any error before it leaves `dest`
    // untouched.
    installDataFolder(files, dest, warnings);
}

void unpackIssue(const fs::path& data, const fs::path& dest, bool force, Warnings& warnings) {
    std::error_code ec;
    if (!fs::is_directory(data, ec)) throw FormatError(data.string() + ": not a directory");
    checkApart(data, dest, "data");
    // Without --force, `dest` must be missing or an empty folder; the check looks only at what
    // exists now.
    if (!force && fs::exists(dest, ec) && !(fs::is_directory(dest, ec) && fs::is_empty(dest, ec)))
        throw FormatError(dest.string() + ": not empty (use --force to write into it)");

    DataFolder in(data);
    FolderUpdate folder(dest);
    SourceTree out{folder,
                   "# Sources of the issue in " + data.string() +
                       ", written by nk96-issue unpack.\n"
                       "# nk96-issue build DIR DATA makes the same data directory again.\n"};
    // Articles come first, because the menu source names their source files.
    std::map<uint16_t, std::string> articleFiles = unpackArticles(in, out, warnings);
    unpackMenu(in, articleFiles, out, warnings);
    unpackSetup(in, out, warnings);
    unpackPicture(in, kTitleName, "title-picture", "titel", false, out, warnings);
    unpackPicture(in, kMainName, "main-picture", "hauptbild", true, out, warnings);
    unpackDriver(in, out, warnings);
    unpackMusic(in, out);
    unpackIdentity(in, out, warnings);
    // Runs after every step has taken its files, so the warnings list only files that no source
    // covers.
    in.warnUnused(warnings);
    // Written last, after every step has added its lines.
    out.writeText(kIssueFile, out.manifest);
    // Everything in `dest` is carried over unless this run wrote the same name, so with --force
    // other files there stay.
    folder.commit([](const std::string&) { return true; }, warnings);
}

}  // namespace nk96tools
