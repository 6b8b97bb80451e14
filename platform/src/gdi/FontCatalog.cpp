#include "platform/src/gdi/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/src/gdi/FontInstance.h"
#include "platform/src/gdi/GdiFont.h"
#include "platform/src/kernel/WindowsPaths.h"

namespace omgdi {

namespace {

// Face names content asks for, and the free faces with the same metrics that stand in for
// them; the second stand-in is used when the first is not installed.
struct Substitute {
  const char* name;
  const char* face;
  const char* fallback;
  // The font type families() reports for the name; 0 keeps the name resolvable through this table
  // but leaves it out of the family list.
  DWORD type;
};
// Names are matched without regard to case, and resolve tries every row whose name matches.
// "System" and "Fixedsys" try DejaVu before Liberation, unlike the other rows.
constexpr Substitute substitutes[] = {
    {"Arial", "Liberation Sans", "DejaVu Sans", TRUETYPE_FONTTYPE},
    {"Times New Roman", "Liberation Serif", "DejaVu Serif", TRUETYPE_FONTTYPE},
    {"Courier New", "Liberation Mono", "DejaVu Sans Mono", TRUETYPE_FONTTYPE},
    {"MS Sans Serif", "Liberation Sans", "DejaVu Sans", RASTER_FONTTYPE},
    {"MS Serif", "Liberation Serif", "DejaVu Serif", RASTER_FONTTYPE},
    {"Helvetica", "Liberation Sans", "DejaVu Sans", 0},
    {"Times", "Liberation Serif", "DejaVu Serif", 0},
    {"Courier", "Liberation Mono", "DejaVu Sans Mono", 0},
    {"MS Shell Dlg", "Liberation Sans", "DejaVu Sans", 0},
    {"System", "DejaVu Sans", "Liberation Sans", RASTER_FONTTYPE},
    {"Fixedsys", "DejaVu Sans Mono", "Liberation Mono", 0},
};
// An empty face name resolves as this one, so through the table it reaches Liberation Sans or
// DejaVu Sans.
constexpr const char* defaultFace = "Arial";

// ASCII comparison that ignores case, so "arial" equals "Arial" but "Arial " does not. Bytes are
// passed as unsigned char because std::tolower is undefined for negative values other than EOF.
bool sameName(const std::string& a, const std::string& b)
{
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// Our scalable font resource file: this first line, then the Windows path of the font file.
constexpr char fontResourceMark[] = "OM scalable font resource";
// A file longer than this is not taken as a resource file.
constexpr std::size_t fontResourceLimit = 2 * MAX_PATH;

// The font file a scalable font resource file names, or null when the file is not one.
std::optional<std::string> fontFileOfResource(const std::string& hostPath)
{
  // One byte more than the limit is read, so an over-long file shows up as gcount above the limit
  // and is rejected. A file that cannot be opened reads nothing, and the first getline then fails.
  std::ifstream in(hostPath, std::ios::binary);
  std::string text(fontResourceLimit + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > fontResourceLimit) return std::nullopt;
  std::istringstream lines(text);
  std::string mark, fontFile;
  if (!std::getline(lines, mark) || !std::getline(lines, fontFile)) return std::nullopt;
  // writeResource ends each line with CRLF and getline keeps the '\r', so it is stripped before
  // comparing.
  auto endLine = [](std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  };
  endLine(mark);
  endLine(fontFile);
  if (mark != fontResourceMark || fontFile.empty()) return std::nullopt;
  // The Windows path in the file is mapped to a host path, and that can fail and give nullopt.
  return omwin::hostPathFor(fontFile);
}

// The host file of a font given by its Windows path: the font file itself, or the one a
// scalable font resource names.
std::optional<std::string> fontHostFile(const std::string& windowsPath)
{
  std::optional<std::string> host = omwin::hostPathFor(windowsPath);
  if (!host) return std::nullopt;
  // Any host file that is not a resource is returned as the font file itself; FreeType decides
  // later whether it is a font.
  if (std::optional<std::string> named = fontFileOfResource(*host)) return named;
  return host;
}

// The system's scalable faces from its font catalogue (fontconfig's cache): no font file is
// opened. Sorted by file and index, so that equal family names resolve the same way on every
// run. False when the catalogue cannot be read.
bool listCatalogueFaces(std::vector<FontCatalog::Face>& faces)
{
  // A null configuration means the catalogue cannot be read, and the caller falls back to scanning
  // folders.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return false;
  FcPattern* pattern = FcPatternBuild(nullptr, FC_SCALABLE, FcTypeBool, FcTrue, nullptr);
  FcObjectSet* wanted =
      FcObjectSetBuild(FC_FAMILY, FC_WEIGHT, FC_SLANT, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
  FcFontSet* found = pattern && wanted ? FcFontList(config, pattern, wanted) : nullptr;
  std::vector<FontCatalog::Face> listed;
  for (int i = 0; found != nullptr && i < found->nfont; ++i) {
    const FcPattern* font = found->fonts[i];
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    // These defaults stand when a face lacks the property, because failed FcPatternGetInteger
    // calls leave the variable unchanged.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, index = 0;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch ||
        FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    // The same kinds of file as a folder scan takes.
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(format)) != "TrueType" &&
        std::string(reinterpret_cast<const char*>(format)) != "CFF")
      continue;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // Weights of FC_WEIGHT_BOLD and heavier count as bold, and any slant other than roman (italic
    // or oblique) counts as italic. Catalogue faces are never marked as added.
    listed.push_back(FontCatalog::Face{reinterpret_cast<const char*>(family),
                                       weight >= FC_WEIGHT_BOLD, slant != FC_SLANT_ROMAN,
                                       reinterpret_cast<const char*>(file), index, false});
  }
  if (found != nullptr) FcFontSetDestroy(found);
  if (wanted != nullptr) FcObjectSetDestroy(wanted);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  // findFace keeps the first of equally good faces, so this fixed order decides which file wins
  // between faces with the same family and style.
  std::sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) {
    return a.path != b.path ? a.path < b.path : a.index < b.index;
  });
  faces.insert(faces.end(), listed.begin(), listed.end());
  return true;
}

}  // namespace

// Owns the FreeType library handle. It is made with the catalogue and freed in its destructor,
// after ~FontCatalog has dropped the instances whose faces came from it.
struct FontCatalog::Library {
  FT_Library handle = nullptr;
  Library() { FT_Init_FreeType(&handle); }
  ~Library()
  {
    if (handle != nullptr) FT_Done_FreeType(handle);
  }
};

// A function-local static, built on the first call.
FontCatalog& FontCatalog::instance()
{
  static FontCatalog catalog;
  return catalog;
}

FontCatalog::FontCatalog() : library_(std::make_unique<Library>()) {}

FontCatalog::~FontCatalog()
{
  // Faces before the library that made them.
  forgetInstances();
}

// The system's faces come from its font catalogue; OM_FONT_DIRS adds folders of its own.
// Without a catalogue, the usual font folders are scanned.
void FontCatalog::scanSystemFonts()
{
  // The flag is set before scanning, so a scan is never repeated, even one that found nothing.
  if (scanned_) return;
  scanned_ = true;
  std::vector<std::string> folders;
  // Catalogue faces are appended to faces_; the fallback folders are scanned only when the
  // catalogue cannot be read.
  if (!listCatalogueFaces(faces_)) {
    folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    if (const char* home = std::getenv("HOME"))
      folders.push_back(std::string(home) + "/.local/share/fonts");
  }
  // Colon-separated and always scanned in addition to the system fonts: "/a:/b" adds "/a" and
  // "/b". An empty segment gives an empty path, which scanFolder rejects as not a folder.
  if (const char* list = std::getenv("OM_FONT_DIRS"); list != nullptr && *list != '\0') {
    std::string rest = list;
    for (std::size_t colon; (colon = rest.find(':')) != std::string::npos;
         rest.erase(0, colon + 1)) {
      folders.push_back(rest.substr(0, colon));
    }
    folders.push_back(rest);
  }
  for (const std::string& folder : folders)
    scanFolder(folder, 0);
}

void FontCatalog::scanFolder(const std::string& folder, int depth)
{
  std::error_code error;
  // Folders more than five levels below a starting folder are skipped. Filesystem errors land in
  // error rather than throwing, and a folder that cannot be listed yields no entries.
  if (depth > 5 || !std::filesystem::is_directory(folder, error)) return;
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries.push_back(entry.path().string());
  }
  // A stable order, so that equal family names resolve the same way on every run.
  std::sort(entries.begin(), entries.end());
  for (const std::string& entry : entries) {
    if (std::filesystem::is_directory(entry, error)) {
      scanFolder(entry, depth + 1);
      continue;
    }
    std::string extension = std::filesystem::path(entry).extension().string();
    // The extension is lowered first, so "FONT.TTF" is taken like "font.ttf".
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (extension == ".ttf" || extension == ".otf" || extension == ".ttc") addFaces(entry, false);
  }
}

int FontCatalog::addFaces(const std::string& path, bool added)
{
  FT_Face probe = nullptr;
  // Index -1 is FreeType's way to ask how many faces a file holds; a file FreeType cannot open
  // adds nothing.
  if (FT_New_Face(library_->handle, path.c_str(), -1, &probe) != 0) return 0;
  const long count = probe->num_faces;
  FT_Done_Face(probe);
  int found = 0;
  // At most 64 faces are taken from one collection file.
  for (long index = 0; index < count && index < 64; ++index) {
    FT_Face face = nullptr;
    if (FT_New_Face(library_->handle, path.c_str(), index, &face) != 0) continue;
    // Bitmap-only faces and faces without a family name are skipped; the return value counts only
    // the faces added.
    if (FT_IS_SCALABLE(face) && face->family_name != nullptr) {
      faces_.push_back(Face{face->family_name, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                            (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, path, index, added});
      ++found;
    }
    FT_Done_Face(face);
  }
  return found;
}

int FontCatalog::addFile(const std::string& path)
{
  // The system scan runs first, so system faces come before every added file in faces_ and keep
  // winning ties in findFace.
  scanSystemFonts();
  const std::optional<std::string> file = fontHostFile(path);
  if (!file) return 0;
  // This clears the last-asked shortcut and the family list even when the file adds nothing, so a
  // font asked for again is resolved against the new faces.
  forgetInstances();
  return addFaces(*file, true);
}

bool FontCatalog::removeFile(const std::string& path)
{
  const std::optional<std::string> found = fontHostFile(path);
  if (!found) return false;
  const std::string& file = *found;
  const std::size_t before = faces_.size();
  // Only faces added at run time are removed; system faces with the same path are kept.
  std::erase_if(faces_, [&](const Face& face) { return face.added && face.path == file; });
  // False when no added face came from that file.
  if (faces_.size() == before) return false;
  forgetInstances();
  return true;
}

bool FontCatalog::writeResource(const std::string& resource, const std::string& fontFile,
                                const std::string& currentPath)
{
  // A font file without a folder lies in the current path when one is given.
  std::string fontPath = fontFile;
  // A name with no backslash, slash or colon counts as bare, and a backslash is put between the
  // parts only when currentPath lacks one: "C:\FONTS" and "a.ttf" give "C:\FONTS\a.ttf".
  if (!currentPath.empty() && fontFile.find_first_of("\\/:") == std::string::npos)
    fontPath = currentPath + (currentPath.back() == '\\' ? "" : "\\") + fontFile;
  const std::optional<std::string> fontHost = omwin::hostPathFor(fontPath);
  const std::optional<std::string> resourceHost = omwin::hostPathFor(resource);
  if (!fontHost || !resourceHost) return false;
  FT_Face probe = nullptr;
  // The font file must open as FreeType face 0; otherwise the last error is ERROR_FILE_NOT_FOUND.
  if (FT_New_Face(library_->handle, fontHost->c_str(), 0, &probe) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  FT_Done_Face(probe);
  std::ofstream out(*resourceHost, std::ios::binary | std::ios::trunc);
  // The two CRLF lines that fontFileOfResource expects: the mark, then the font's Windows path
  // mapped back from its host path.
  out << fontResourceMark << "\r\n" << omwin::windowsPathFor(*fontHost) << "\r\n";
  out.close();
  // close flushes the stream, so a failure to open or write shows in the stream state here.
  if (!out) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  return true;
}

const FontCatalog::Face* FontCatalog::findFace(const std::string& family, bool bold,
                                               bool italic) const
{
  const Face* best = nullptr;
  int bestScore = -1;
  for (const Face& face : faces_) {
    if (!sameName(face.family, family)) continue;
    // A bold match weighs 2 and an italic match 1. For a bold italic request, a bold upright face
    // (2) beats an italic regular one (1). The strict comparison below keeps the earliest face
    // among equal scores.
    const int score = (face.bold == bold ? 2 : 0) + (face.italic == italic ? 1 : 0);
    if (score > bestScore) {
      best = &face;
      bestScore = score;
    }
  }
  return best;
}

const FontCatalog::Face* FontCatalog::resolve(const std::string& faceName, bool bold, bool italic,
                                              bool systemFont)
{
  scanSystemFonts();
  const std::string wanted = systemFont ? "System" : faceName.empty() ? defaultFace : faceName;
  if (!systemFont) {
    if (const Face* face = findFace(wanted, bold, italic)) return face;
  }
  for (const Substitute& substitute : substitutes) {
    if (!sameName(wanted, substitute.name)) continue;
    if (const Face* face = findFace(substitute.face, bold, italic)) return face;
    if (const Face* face = findFace(substitute.fallback, bold, italic)) return face;
  }
  // Unknown names get the default face, as Windows gives its default for them.
  if (const Face* face = findFace("Liberation Sans", bold, italic)) return face;
  if (const Face* face = findFace("DejaVu Sans", bold, italic)) return face;
  return faces_.empty() ? nullptr : &faces_.front();
}

LONG FontCatalog::bitmapFamilyCell(const std::string& faceName, LONG height) const
{
  // "MS Sans Serif" is a bitmap family on Windows, made in a few sizes: character and cell
  // heights of each. A request gets the largest size that fits it (else the smallest), so the
  // stand-in face is drawn with that size's cell.
  static constexpr LONG sizes[][2] = {{11, 13}, {13, 16}, {16, 20}, {19, 24}, {24, 29}, {32, 37}};
  // This applies only when "MS Sans Serif" itself is not installed. findFace with no bold or
  // italic still returns any face of the family, because every score beats -1.
  if (!sameName(faceName, "MS Sans Serif") || findFace(faceName, false, false) != nullptr) {
    return height;
  }
  const bool byCharacter = height < 0;
  // A zero height is treated as a cell of 13. A negative height is compared with character
  // heights, a positive one with cell heights: -14 fits 11 and 13, so the cell is 16; 22 fits
  // cells 13, 16 and 20, so it is 20; 5 fits none and keeps 13.
  const LONG wanted = height == 0 ? 13 : (byCharacter ? -height : height);
  LONG cell = sizes[0][1];
  for (const auto& size : sizes) {
    if ((byCharacter ? size[0] : size[1]) <= wanted) cell = size[1];
  }
  return cell;
}

FontInstance* FontCatalog::instanceFor(const GdiFont& font)
{
  // Text is measured and drawn call after call in one font: the font asked for last is
  // answered without resolving its face again.
  if (last_ != nullptr && lastSystemFont_ == font.isSystemFont() &&
      std::memcmp(&lastAsked_, &font.logFont(), sizeof lastAsked_) == 0) {
    // The shortcut refreshes the use count but skips holdBitmaps, which runs only on a full
    // lookup.
    last_->lastUse = ++uses_;
    return last_->instance.get();
  }
  // It is cleared first so that a failed lookup leaves no stale shortcut behind.
  last_ = nullptr;
  LOGFONTA logFont = font.logFont();
  // Weights of 600 and up count as bold.
  const bool bold = logFont.lfWeight >= 600;
  const bool italic = logFont.lfItalic != 0;
  const Face* face = resolve(logFont.lfFaceName, bold, italic, font.isSystemFont());
  if (face == nullptr) return nullptr;
  // The key uses the adjusted height, so "MS Sans Serif" at -14 and at 16 both become 16 and share
  // one instance.
  logFont.lfHeight = bitmapFamilyCell(logFont.lfFaceName, logFont.lfHeight);
  // For example "/f.ttf#0#16#400#0#0#0". Fields not in the key, such as width, do not separate
  // instances.
  const std::string key =
      face->path + "#" + std::to_string(face->index) + "#" + std::to_string(logFont.lfHeight) +
      "#" + std::to_string(logFont.lfWeight) + "#" + std::to_string(logFont.lfItalic) + "#" +
      std::to_string(logFont.lfUnderline) + "#" + std::to_string(logFont.lfStrikeOut);
  auto found = instances_.find(key);
  if (found == instances_.end()) {
    std::unique_ptr<FontInstance> made = FontInstance::open(
        library_->handle, face->path, face->index, logFont, bold && !face->bold, face->family);
    if (!made) return nullptr;
    // One entry is evicted before inserting, so the map never holds more than instanceLimit
    // instances.
    if (instances_.size() >= instanceLimit) letLeastRecentlyUsedGo();
    found = instances_.emplace(key, Kept{std::move(made), 0}).first;
  }
  found->second.lastUse = ++uses_;
  holdBitmaps(found->second.instance.get());
  last_ = &found->second;
  // The font as asked for is stored, before any height adjustment, because the shortcut compares
  // incoming fonts with it.
  lastAsked_ = font.logFont();
  lastSystemFont_ = font.isSystemFont();
  return last_->instance.get();
}

void FontCatalog::forgetInstances()
{
  last_ = nullptr;
  families_.reset();  // measured through instances, and asked for again when faces change
  instances_.clear();
}

std::size_t FontCatalog::bitmapBytes() const
{
  std::size_t bytes = 0;
  for (const auto& [key, kept] : instances_)
    bytes += kept.instance->bitmapBytes();
  return bytes;
}

void FontCatalog::holdBitmaps(const FontInstance* answered)
{
  // The answered instance is in the map too, so its own bytes are taken out. Each pass drops every
  // bitmap of the least recently used other instance that still holds some.
  std::size_t others = bitmapBytes() - answered->bitmapBytes();
  while (others > bitmapBudget) {
    Kept* oldest = nullptr;
    for (auto& [key, kept] : instances_) {
      if (kept.instance.get() == answered || kept.instance->bitmapBytes() == 0) continue;
      if (oldest == nullptr || kept.lastUse < oldest->lastUse) oldest = &kept;
    }
    others -= oldest->instance->bitmapBytes();
    oldest->instance->dropBitmaps();
  }
}

void FontCatalog::letLeastRecentlyUsedGo()
{
  // A linear scan for the smallest use count. If the victim is the shortcut entry, last_ is
  // cleared so it never points at an erased entry.
  const auto oldest = std::min_element(
      instances_.begin(), instances_.end(),
      [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
  if (oldest == instances_.end()) return;
  if (&oldest->second == last_) last_ = nullptr;
  instances_.erase(oldest);
}

const std::vector<FontCatalog::Family>& FontCatalog::families()
{
  // The list is kept until forgetInstances resets it.
  if (families_) return *families_;
  scanSystemFonts();
  std::vector<std::pair<std::string, DWORD>> named;
  std::set<std::string> seen;
  for (const Face& face : faces_) {
    // Each installed family is reported once as TrueType, in faces_ order.
    if (seen.insert(face.family).second) named.emplace_back(face.family, TRUETYPE_FONTTYPE);
  }
  for (const Substitute& substitute : substitutes) {
    if (substitute.type == 0 || seen.count(substitute.name) != 0) continue;
    if (findFace(substitute.face, false, false) || findFace(substitute.fallback, false, false)) {
      seen.insert(substitute.name);
      named.emplace_back(substitute.name, substitute.type);
    }
  }
  std::vector<Family> measured;
  for (const auto& [name, type] : named) {
    Family family;
    // At most LF_FACESIZE - 1 characters are copied into the zeroed logFont, so the name stays
    // terminated.
    std::strncpy(family.logFont.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    family.logFont.lfHeight = 16;
    family.logFont.lfWeight = FW_NORMAL;
    family.type = type;
    // Measuring goes through instanceFor, so it fills the instance cache and can evict entries.
    // Metrics stay zeroed when no instance opens.
    if (FontInstance* instance = instanceFor(GdiFont(family.logFont)))
      family.metrics = instance->metrics();
    measured.push_back(family);
  }
  families_ = std::move(measured);
  return *families_;
}

}  // namespace omgdi
