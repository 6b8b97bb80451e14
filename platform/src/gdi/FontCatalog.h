#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace omgdi {

class FontInstance;
class GdiFont;

// The TrueType faces the process knows: the system's free fonts and the files added with
// AddFontResourceA. It answers which face file a logical font's name and style resolve to,
// and makes the sized instances that measure and draw text. FreeType stays inside this unit
// and FontInstance.
class FontCatalog {
 public:
  struct Face {
    std::string family;
    bool bold = false;
    bool italic = false;
    std::string path;
    long index = 0;
    bool added = false;  // from AddFontResourceA
  };

  static FontCatalog& instance();
  ~FontCatalog();

  // The sized instance for this logical font, made on first use. The catalogue keeps the
  // instances used last, up to instanceLimit, and the glyph bitmaps of those used last, up to
  // bitmapBudget bytes besides the answer's own: what each may cost is held (FontInstance),
  // and so memory follows the text being drawn. The answer stays valid until the next call.
  static constexpr std::size_t instanceLimit = 32;
  static constexpr std::size_t bitmapBudget = std::size_t{8} << 20;
  FontInstance* instanceFor(const GdiFont& font);
  std::size_t instanceCount() const { return instances_.size(); }
  std::size_t bitmapBytes() const;

  // A family as EnumFontFamiliesA reports it: the logical font that describes it, its font
  // type, and that font's metrics.
  struct Family {
    LOGFONTA logFont{};
    DWORD type = 0;
    TEXTMETRICA metrics{};
  };
  // Measured once, until the faces change: content asks for them each time it makes a font.
  const std::vector<Family>& families();

  // Faces of a font file, or of the font file a scalable font resource file names (Windows
  // paths); answers how many were added (0 when it is no font).
  int addFile(const std::string& path);
  bool removeFile(const std::string& path);
  // CreateScalableFontResourceA: writes the resource file that names a TrueType font file
  // (overwriting an old one); false, with the last error set, when the font file is no font
  // or the resource file cannot be written.
  bool writeResource(const std::string& resource, const std::string& fontFile,
                     const std::string& currentPath);

  // The face a name and style resolve to: the family itself, else its free stand-in.
  const Face* resolve(const std::string& faceName, bool bold, bool italic, bool systemFont);

 private:
  FontCatalog();
  void scanSystemFonts();
  void scanFolder(const std::string& folder, int depth);
  int addFaces(const std::string& path, bool added);
  const Face* findFace(const std::string& family, bool bold, bool italic) const;
  // The cell height a bitmap family gives for a requested height (the height itself for
  // other families).
  LONG bitmapFamilyCell(const std::string& faceName, LONG height) const;

  struct Library;
  std::unique_ptr<Library> library_;
  bool scanned_ = false;
  std::vector<Face> faces_;
  struct Kept {
    std::unique_ptr<FontInstance> instance;
    std::uint64_t lastUse = 0;
  };
  void letLeastRecentlyUsedGo();
  void forgetInstances();
  // Lets the bitmaps of the instances used longest ago go, all but the one answered, until
  // those kept fit the budget.
  void holdBitmaps(const FontInstance* answered);

  std::map<std::string, Kept> instances_;
  std::uint64_t uses_ = 0;
  // The font asked for last and what it was answered with.
  LOGFONTA lastAsked_{};
  bool lastSystemFont_ = false;
  Kept* last_ = nullptr;
  std::optional<std::vector<Family>> families_;
};

}  // namespace omgdi
