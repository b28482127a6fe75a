#include "tools/formats/issue_build.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "platform/core/data_scramble.h"
#include "platform/gfx/user_driver.h"
#include "platform/sound/mod_writer.h"
#include "tools/formats/article_source.h"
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
std::string musicName(unsigned n) {
    return "gedudel" + std::to_string(n) + ".nkm";
}
std::string articleName(unsigned n) {
    return "NK96_" + std::to_string(n) + ".NKT";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Bytes readFile(const fs::path& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatError(label + ": cannot read " + path.string());
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw FormatError(path.string() + ": cannot write");
}
void writeText(const fs::path& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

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

bool hasModSignature(const Bytes& b) {
    static const char* kSignatures[] = {"M.K.", "M!K!", "FLT4", "4CHN",
                                        "6CHN", "FLT8", "OCTA", "8CHN"};
    if (b.size() < 1084) return false;
    for (const char* s : kSignatures)
        if (std::equal(s, s + 4, b.begin() + 1080)) return true;
    return false;
}

bool parseUnsigned(std::string_view s, unsigned max, unsigned& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && out <= max;
}

struct ManifestLine {
    std::string key;
    unsigned number = 0;  // for "music N" and "article N"
    std::string value;
    int line = 0;
};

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
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail(file, lineNo, "write KEY = VALUE");
        ManifestLine m;
        m.line = lineNo;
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
            if (!parseUnsigned(n, max, m.number) || (m.key == "article" && m.number == 0))
                fail(file, lineNo,
                     "write '" + m.key + " N = FILE' with N from " +
                         (m.key == "music" ? "0" : "1") + " to " + std::to_string(max));
        } else if (space != std::string_view::npos) {
            fail(file, lineNo, "unknown key '" + std::string(key) + "'");
        }
        if (m.value.empty()) fail(file, lineNo, "'" + std::string(key) + "' has no value");
        std::string id = m.key + (numbered ? " " + std::to_string(m.number) : "");
        if (!seen.insert(id).second) fail(file, lineNo, "'" + id + "' is given twice");
        out.push_back(m);
    }
    if (seen.count("setup") && seen.count("setup-file"))
        fail(file, 0, "give either 'setup' or 'setup-file', not both");
    return out;
}

fs::path locate(const fs::path& baseDir, const std::string& name,
                const std::vector<fs::path>& assets, const std::string& label) {
    fs::path candidate = baseDir / name;
    if (fs::is_regular_file(candidate)) return candidate;
    for (const fs::path& dir : assets)
        if (fs::is_regular_file(dir / name)) return dir / name;
    std::string looked = baseDir.string();
    for (const fs::path& dir : assets) looked += ", " + dir.string();
    throw FormatError(label + ": the file '" + name + "' is not there (looked in " + looked + ")");
}

bool isExtension(const std::string& name, const char* ext) {
    return lower(fs::path(name).extension().string()) == ext;
}

// The PCX file of a picture line: "builtin" is drawn in memory and converted as its palette
// PNG would be, a PNG is converted, any other file is taken as a finished PCX file.
Bytes pictureFile(const ManifestLine& m, const std::string& lineLabel, const fs::path& baseDir,
                  const std::vector<fs::path>& assets, int maxColours,
                  const std::function<IndexedImage()>& builtin,
                  void (*check)(const IndexedImage&, const std::string&),
                  Bytes (*encode)(const IndexedImage&)) {
    std::string l = lineLabel + ": " + m.value;
    IndexedImage image;
    if (m.value == "builtin") {
        if (!builtin) throw FormatError(l + ": this program draws no builtin picture");
        image = fitPalette(builtin(), maxColours, l);
    } else {
        fs::path p = locate(baseDir, m.value, assets, lineLabel);
        if (!isExtension(m.value, ".png")) return readFile(p, lineLabel);
        image = readPng(p.string(), maxColours, l);
    }
    check(image, l);
    return encode(image);
}

}  // namespace

void buildIssue(const fs::path& source, const fs::path& dest, const std::vector<fs::path>& assets,
                Warnings& warnings, const BuiltinPictures& builtin) {
    fs::path manifestPath = fs::is_directory(source) ? source / kIssueFile : source;
    std::string manifestName = manifestPath.string();
    Bytes manifestBytes = readFile(manifestPath, manifestName);
    std::vector<ManifestLine> lines =
        parseManifest(std::string(manifestBytes.begin(), manifestBytes.end()), manifestName);
    fs::path baseDir = manifestPath.parent_path();
    if (baseDir.empty()) baseDir = ".";

    std::map<std::string, Bytes> out;  // data file name -> bytes as written
    auto label = [&](const ManifestLine& m) { return where(manifestName, m.line); };
    auto find = [&](const std::string& key) -> const ManifestLine* {
        for (const ManifestLine& m : lines)
            if (m.key == key) return &m;
        return nullptr;
    };

    // Menu and the articles it names.
    const ManifestLine* menuLine = find("menu");
    if (!menuLine) fail(manifestName, 0, "no 'menu = FILE' line");
    fs::path menuPath = locate(baseDir, menuLine->value, {}, label(*menuLine));
    std::map<unsigned, std::pair<fs::path, std::string>> articles;  // number -> (file, label)
    if (isExtension(menuLine->value, ".txt")) {
        Bytes text = readFile(menuPath, label(*menuLine));
        MenuSource menu =
            parseMenuSource(std::string(text.begin(), text.end()), menuPath.string(), warnings);
        out[kMenuName] = encodeMenuFile(menu.records);
        fs::path menuDir = menuPath.parent_path();
        for (const ArticleRef& a : menu.articles)
            articles[a.number] = {locate(menuDir, a.file, assets, where(menuPath.string(), a.line)),
                                  where(menuPath.string(), a.line)};
        std::set<unsigned> withFile;
        for (const ArticleRef& a : menu.articles) withFile.insert(a.number);
        for (size_t i = 1; i < menu.records.size(); ++i) {
            unsigned n = menu.records[i].article;
            bool explicitLine = false;
            for (const ManifestLine& m : lines) explicitLine |= m.key == "article" && m.number == n;
            if (n != 0 && !withFile.count(n) && !explicitLine)
                warnings.push_back(menuPath.string() + ": article " + std::to_string(n) +
                                   " has no source file; the reader shows whatever it last "
                                   "unscrambled");
        }
    } else {
        Bytes raw = readFile(menuPath, label(*menuLine));
        decodeMenuFile(raw, label(*menuLine));  // checks the record size and count
        out[kMenuName] = raw;
    }
    for (const ManifestLine& m : lines)
        if (m.key == "article")
            articles[m.number] = {locate(baseDir, m.value, assets, label(m)), label(m)};
    for (const auto& [number, ref] : articles) {
        const auto& [path, refLabel] = ref;
        Bytes bytes = readFile(path, refLabel);
        if (isExtension(path.string(), ".txt"))
            bytes = compileArticle(std::string(bytes.begin(), bytes.end()), path.string());
        out[articleName(number)] = scrambled(bytes);
    }

    // Setup.
    SetupWords setup = defaultSetup();
    if (const ManifestLine* s = find("setup")) {
        setup = parseSetupLine(s->value, manifestName, s->line);
        out[kSetupName] = encodeSetup(setup);
    } else if (const ManifestLine* f = find("setup-file")) {
        Bytes raw = readFile(locate(baseDir, f->value, assets, label(*f)), label(*f));
        if (raw.size() >= kSetupFileSize)
            setup = decodeSetup(raw, label(*f));
        else
            warnings.push_back(label(*f) + ": " + f->value + " has " + std::to_string(raw.size()) +
                               " bytes; the reader refuses a setup file shorter than 18 bytes");
        out[kSetupName] = raw;
    } else {
        fail(manifestName, 0,
             "no 'setup = ...' line (for example: setup = device 5, port 220, "
             "irq 5, dma 1, music 1, window animated)");
    }

    // Pictures.
    if (const ManifestLine* m = find("main-picture")) {
        out[kMainName] = scrambled(pictureFile(*m, label(*m), baseDir, assets, 16, builtin.main,
                                               checkMainPicture, encodePcx16));
    } else {
        warnings.push_back(manifestName +
                           ": no main-picture; the reader's main screen stays black");
    }
    if (const ManifestLine* m = find("title-picture")) {
        out[kTitleName] = scrambled(pictureFile(*m, label(*m), baseDir, assets, 256, builtin.title,
                                                checkTitlePicture, encodePcx256));
    } else {
        warnings.push_back(manifestName + ": no title-picture; the title stays black");
    }

    // Driver and music.
    if (const ManifestLine* m = find("driver")) {
        Bytes driver = m->value == "builtin"
                           ? builtinDriver()
                           : readFile(locate(baseDir, m->value, assets, label(*m)), label(*m));
        gfx::DriverInfo info;
        if (gfx::parseDriverFile(driver, info) != 0)
            warnings.push_back(label(*m) + ": " + m->value +
                               " is not a driver file the graphics library loads");
        out[kDriverName] = scrambled(driver);
    } else {
        warnings.push_back(manifestName + ": no driver; the reader starts without its title");
    }
    bool haveMusic = false;
    for (const ManifestLine& m : lines) {
        if (m.key != "music") continue;
        Bytes module = m.value == "builtin"
                           ? builtinModule()
                           : readFile(locate(baseDir, m.value, assets, label(m)), label(m));
        if (!hasModSignature(module))
            warnings.push_back(label(m) + ": " + m.value +
                               " has no MOD signature (M.K., FLT4, ...) at offset 1080");
        out[musicName(m.number)] = scrambled(module);
        haveMusic |= m.number == (setup.words[6] & 0xFF);
    }
    if (!haveMusic && setup.words[0] != 7)
        warnings.push_back(manifestName + ": the setup plays music " +
                           std::to_string(setup.words[6] & 0xFF) + ", but no 'music " +
                           std::to_string(setup.words[6] & 0xFF) + "' line gives it");

    // The issue's own texts.
    std::vector<IdentityKey> identityKeys;
    for (const ManifestLine& m : lines)
        if (isIdentityKey(m.key)) identityKeys.push_back({m.key, m.value, m.line});
    auto locateFile = [&](const std::string& name, const std::string& l) {
        return locate(baseDir, name, assets, l);
    };
    if (auto identity = buildIdentityFile(identityKeys, manifestName, locateFile, warnings))
        out[kIdentityName] = scrambled(*identity);

    // Write, and take away issue files of an earlier build that this one no longer makes.
    fs::create_directories(dest);
    std::set<std::string> made;
    for (const auto& [name, bytes] : out) made.insert(lower(name));
    for (const auto& entry : fs::directory_iterator(dest)) {
        std::string name = lower(entry.path().filename().string());
        bool issueFile = (name.starts_with("nk96_") && name.ends_with(".nkt")) ||
                         (name.starts_with("gedudel") && name.ends_with(".nkm")) ||
                         name == lower(kTitleName) || name == lower(kMainName) ||
                         name == lower(kDriverName) || name == lower(kIdentityName);
        if (entry.is_regular_file() && issueFile && !made.count(name)) fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : out) writeFile(dest / name, bytes);
}

void unpackIssue(const fs::path& data, const fs::path& dest, bool force, Warnings& warnings) {
    if (!fs::is_directory(data)) throw FormatError(data.string() + ": not a directory");
    if (fs::exists(dest) && !fs::is_empty(dest) && !force)
        throw FormatError(dest.string() + ": not empty (use --force to write into it)");

    std::map<std::string, fs::path> files;  // lower-case name -> path
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.is_regular_file()) files[lower(entry.path().filename().string())] = entry.path();
    std::set<std::string> used;
    auto take = [&](const std::string& name) -> std::optional<Bytes> {
        auto it = files.find(lower(name));
        if (it == files.end()) return std::nullopt;
        used.insert(it->first);
        return readFile(it->second, it->second.string());
    };
    auto unscrambled = [](Bytes b) {
        platform::scrambleBytes(b, platform::dataKey());
        return b;
    };

    fs::create_directories(dest / "artikel");
    std::string manifest = "# Sources of the issue in " + data.string() +
                           ", written by nk96-issue unpack.\n"
                           "# nk96-issue build DIR DATA makes the same data directory again.\n";

    // Articles.
    std::map<uint16_t, std::string> articleFiles;
    for (const auto& [name, path] : files) {
        if (!name.starts_with("nk96_") || !name.ends_with(".nkt")) continue;
        unsigned n = 0;
        if (!parseUnsigned(std::string_view(name).substr(5, name.size() - 9), 65535, n) || n == 0 ||
            articleName(n) != "NK96_" + name.substr(5, name.size() - 9) + ".NKT")
            continue;
        Bytes plain = unscrambled(*take(name));
        std::string sourceName = "artikel/nk96_" + std::to_string(n);
        std::optional<std::string> text = decompileArticle(plain);
        bool asText = false;
        if (text) {
            try {
                asText = compileArticle(*text, sourceName) == plain;
            } catch (const FormatError&) {
                asText = false;
            }
        }
        if (asText) {
            writeText(dest / (sourceName + ".txt"), *text);
            articleFiles[static_cast<uint16_t>(n)] = sourceName + ".txt";
        } else {
            writeFile(dest / (sourceName + ".nkt"), plain);
            articleFiles[static_cast<uint16_t>(n)] = sourceName + ".nkt";
            warnings.push_back(path.string() +
                               ": kept as a plain article file (its markup is not in the form "
                               "the colour tags give)");
        }
    }

    // Menu.
    std::optional<Bytes> menuBytes = take(kMenuName);
    if (!menuBytes) throw FormatError(data.string() + ": no menu file " + kMenuName);
    std::vector<MenuRecord> records = decodeMenuFile(*menuBytes, kMenuName);
    std::set<uint16_t> inMenu;
    bool menuAsText = false;
    std::string menuText = formatMenuSource(records, articleFiles);
    try {
        Warnings ignored;
        MenuSource back = parseMenuSource(menuText, "menu.txt", ignored);
        menuAsText = encodeMenuFile(back.records) == *menuBytes;
        for (const ArticleRef& a : back.articles) inMenu.insert(a.number);
    } catch (const FormatError&) {
        menuAsText = false;
    }
    if (menuAsText) {
        writeText(dest / "menu.txt", menuText);
        manifest += "menu = menu.txt\n";
    } else {
        inMenu.clear();
        writeFile(dest / kMenuName, *menuBytes);
        manifest += std::string("menu = ") + kMenuName + "\n";
        warnings.push_back(data.string() +
                           ": the menu file is kept as it is (it cannot be written "
                           "as a menu source)");
    }
    for (const auto& [n, file] : articleFiles)
        if (!inMenu.count(n)) manifest += "article " + std::to_string(n) + " = " + file + "\n";

    // Setup.
    if (std::optional<Bytes> setup = take(kSetupName)) {
        if (setup->size() == kSetupFileSize) {
            manifest += "setup = " + formatSetupLine(decodeSetup(*setup, kSetupName)) + "\n";
        } else {
            writeFile(dest / kSetupName, *setup);
            manifest += std::string("setup-file = ") + kSetupName + "\n";
        }
    } else {
        warnings.push_back(data.string() + ": no setup file; the sources get the default setup");
        manifest += "setup = " + formatSetupLine(defaultSetup()) + "\n";
    }

    // Pictures: PNG when the PNG gives the same file back, else the PCX file itself.
    auto picture = [&](const char* dataName, const char* key, const char* base, bool sixteen) {
        std::optional<Bytes> raw = take(dataName);
        if (!raw) {
            warnings.push_back(data.string() + ": no " + dataName);
            return;
        }
        Bytes pcx = unscrambled(*raw);
        std::string png = std::string(base) + ".png";
        bool asPng = false;
        try {
            IndexedImage image = sixteen ? decodePcx16(pcx, dataName) : decodePcx256(pcx, dataName);
            if ((sixteen ? encodePcx16(image) : encodePcx256(image)) == pcx) {
                writePng((dest / png).string(), image);
                IndexedImage back = readPng((dest / png).string(), sixteen ? 16 : 256, png);
                asPng = (sixteen ? encodePcx16(back) : encodePcx256(back)) == pcx;
                if (!asPng) fs::remove(dest / png);
            }
        } catch (const FormatError&) {
            asPng = false;
        }
        if (asPng) {
            manifest += std::string(key) + " = " + png + "\n";
        } else {
            std::string name = std::string(base) + ".pcx";
            writeFile(dest / name, pcx);
            manifest += std::string(key) + " = " + name + "\n";
        }
    };
    picture(kTitleName, "title-picture", "titel", false);
    picture(kMainName, "main-picture", "hauptbild", true);

    // Driver and music: "builtin" when they are this kit's own.
    if (std::optional<Bytes> raw = take(kDriverName)) {
        Bytes driver = unscrambled(*raw);
        if (driver == builtinDriver()) {
            manifest += "driver = builtin\n";
        } else {
            writeFile(dest / "svga256.bgi", driver);
            manifest += "driver = svga256.bgi\n";
        }
    }
    for (const auto& [name, path] : files) {
        if (!name.starts_with("gedudel") || !name.ends_with(".nkm")) continue;
        unsigned n = 0;
        std::string digits = name.substr(7, name.size() - 11);
        if (!parseUnsigned(digits, 255, n) || musicName(n) != name) continue;
        Bytes module = unscrambled(*take(name));
        if (module == builtinModule()) {
            manifest += "music " + std::to_string(n) + " = builtin\n";
        } else {
            std::string file = "gedudel" + std::to_string(n) + ".mod";
            writeFile(dest / file, module);
            manifest += "music " + std::to_string(n) + " = " + file + "\n";
        }
    }

    // The issue's own texts.
    if (std::optional<Bytes> raw = take(kIdentityName))
        manifest +=
            unpackIdentityFile(unscrambled(*raw), dest, (data / kIdentityName).string(), warnings);

    for (const auto& [name, path] : files)
        if (!used.count(name))
            warnings.push_back(path.string() + ": not part of an issue's sources; left out");
    if (articleFiles.empty()) fs::remove(dest / "artikel");
    writeText(dest / kIssueFile, manifest);
}

}  // namespace nk96tools
