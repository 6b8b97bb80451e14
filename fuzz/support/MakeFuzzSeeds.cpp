// Writes the seed inputs of the fuzz targets, one folder per target, made with the project's
// own writers and compilers:
//   make_fuzz_seeds <seed folder> <an .ico file>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tools/AnimationWriter.h"
#include "tools/BackgroundWriter.h"
#include "tools/NEResourceWriter.h"
#include "tools/NFNTWriter.h"
#include "tools/WaveWriter.h"
#include "tools/rc/ResourceScript.h"
#include "trinkets/src/rthread/ScriptMessages.h"
#include "trinkets/src/rthread/YThread.h"
#include "trinkets/src/rvar/YVariableTable.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
// The seed folder from the command line. Every call to seed() writes under it, so main sets it
// before any of the seed functions runs.
std::filesystem::path root;

// Creates the target's folder when it is first needed, then writes the bytes in binary mode, so no
// line ends are translated. Writing the same target and name again replaces the earlier file.
void seed(const std::string& target, const std::string& name, const std::string& bytes)
{
  std::filesystem::create_directories(root / target);
  std::ofstream(root / target / name, std::ios::binary) << bytes;
}

// Copies the bytes into a string one for one, zero bytes included, because seed() takes a string.
std::string text(const Bytes& bytes)
{
  return std::string(bytes.begin(), bytes.end());
}

void resourceFiles()
{
  // Each layout pairs an alignment shift with whether the writer emits a name table.
  struct Layout {
    int shift;
    bool nameTable;
  };
  // Counts only the files that were built, so the numbers run on without gaps: if the second
  // layout did not build, the third would be named layout2.
  int n = 0;
  for (const Layout layout : {Layout{4, false}, Layout{0, true}, Layout{9, false}}) {
    NEResourceWriter writer;
    writer.setAlignShift(layout.shift);
    writer.setNameTable(layout.nameTable);
    // The same five resources go into every layout, with types and ids given both as words and as
    // number strings, and sizes from 3 to 300 bytes.
    writer.add("ASEQ", "100", Bytes(40, 0x11));
    writer.add("WAVE", "7", Bytes(300, 0x22));
    writer.add("CURSOR", "5", Bytes(20, 0x33));
    writer.add("TEXT", "greeting", Bytes{'h', 'i', 0});
    writer.add("291", "3", Bytes(3, 0x44));
    Bytes file;
    // The writer refused this layout, so it gets no seed and does not use up a number.
    if (!writer.build(file)) continue;
    seed("NEResourceFile", "layout" + std::to_string(++n), text(file));
    // Cut short inside its last resource: the others are still read.
    file.resize(file.size() - 5);
    // The cut file takes the same number n as its whole layout, so cutN always pairs with layoutN.
    seed("NEResourceFile", "cut" + std::to_string(n), text(file));
  }
}

void soundAndFontSeeds()
{
  // One tone is reused by every wave seed. Only its wrapper changes: a plain image, one with an
  // extra chunk of odd length (three bytes), two sound-resource formats, and a two-channel format.
  const Bytes tone = wavewriter::tone(11025, 440, 3000);
  seed("WaveSound", "riff", text(wavewriter::waveImage(11025, tone)));
  seed("WaveSound", "riff-odd-chunk",
       text(wavewriter::waveImage(22050, tone, {{"LIST", Bytes(3, 1)}})));
  seed("WaveSound", "format1", text(wavewriter::soundResource(1, false, 11025, tone)));
  seed("WaveSound", "format2-extended", text(wavewriter::soundResource(2, true, 22050, tone)));
  seed("WaveSound", "stereo", text(wavewriter::waveImageOfFormat(1, 2, 8, 11025, tone)));
  // The same pixel font is written twice, once with the flag set and once clear; the clear one is
  // the seed named swapped.
  seed("NFNTFont", "pixel", text(nfntwriter::write(nfntwriter::pixelFont(), true)));
  seed("NFNTFont", "pixel-swapped", text(nfntwriter::write(nfntwriter::pixelFont(), false)));
}

void xmlDocuments()
{
  // Attribute values hold the escapes &amp; and &quot;, so a parser has to unescape them. The
  // second target's seed also nests a VARIABLES block inside another element that holds free text.
  seed("XMLDocument", "variables",
       "<?xml version=\"1.0\" standalone=\"yes\"?>\n<ZEB_DATA_FILE>\n  <VARIABLES>\n"
       "    <score VALUE=\"12\"/>\n    <name VALUE=\"Ann &amp; Bo\"/>\n  </VARIABLES>\n"
       "</ZEB_DATA_FILE>\n");
  seed("XMLVariableFileFuzz", "variables",
       "<?xml version=\"1.0\" standalone=\"yes\"?>\n<ZEB_DATA_FILE>\n<VARIABLES>\n"
       "<score VALUE=\"12\">\n</score>\n<name VALUE=\"Ann &amp; &quot;Bo&quot;\">\n</name>\n"
       "<box.1 VALUE=\"0\">\n</box.1>\n</VARIABLES>\n<Level x=\"1\">\nsome words\n"
       "<VARIABLES>\n<inner>\n</inner>\n</VARIABLES>\n</Level>\n</ZEB_DATA_FILE>\n");
  // Puts an escape and a quoted string where an element name should be, and ends with a comment
  // that spans several lines.
  seed("XMLVariableFileFuzz", "entity-names",
       "<ZEB_DATA_FILE>\n<VARIABLES>\n<amp&amp;er VALUE=\"x\"/>\n<keep VALUE=\"gold\"/>\n"
       "<\"a b\" VALUE=\"1\"/>\n</VARIABLES>\n<!--\none\n-->\n</ZEB_DATA_FILE>\n");
  // Covers a DOCTYPE with an internal entity, a comment, a single-quoted attribute and a CDATA
  // section in one document.
  seed("XMLDocument", "choreography",
       "<!DOCTYPE CHOR [ <!ENTITY x \"y\"> ]>\n<!-- lips -->\n<CHOR><ANIM ID=\"4\">"
       "<FRAMES>1 2 3</FRAMES><WAVESOUND ID='9'/></ANIM><LIPS><LIP1 T=\"0\">a</LIP1></LIPS>"
       "<![CDATA[raw <text>]]></CHOR>");
  // The frame list holds a negative frame, and one ANIM has no body. The no-rate seed gives no FPS
  // and wraps CHOR inside another element.
  seed("ChoreographyFuzz", "two-anims",
       "<CHOR FPS=\"10\"><ANIM ID=\"40\"><SEQ><FRAMES>0 1 -1 2</FRAMES></SEQ></ANIM>"
       "<ANIM ID=\"41\"/><WAVESOUND ID=\"30\"/></CHOR>");
  seed("ChoreographyFuzz", "no-rate",
       "<A><CHOR><ANIM ID=\"1\"><SEQ><FRAMES>1</FRAMES></SEQ>"
       "</ANIM></CHOR></A>");
  // The lengths are given explicitly because these inputs contain zero bytes, and a string built
  // from the bare literal would stop at the first of them.
  seed("LipSyncFuzz", "little", std::string("\x01\0\0\0\x02\0\x01\0\0\0\0\0\x07\0\0\0\0\0", 18));
  seed("LipSyncFuzz", "big", std::string("\0\x02\0\0\0\x03\0\x02\0\0\0\0\0\x01\0\0\0\0", 18));
  // Mixes CRLF and LF line ends, indents one record with spaces and ends with a line that is not a
  // record.
  seed("CharacterCacheFileFuzz", "records",
       "AO: 20\tSequence: 1\tSound: 31\r\n   AO: 21\tSequence: 0\tSound: 7\nnoise\n");
}

// The script lines end in carriage returns, as the script language ends its lines. The second
// script includes other.mps, which openScript does not supply, and the third script ends with exit
// 2.
const char* const scripts[] = {
    "yield off\rs=0\rfor i 1 5\r  s=s+i*2\rsay s 1.5 -2\rcall show 'a b' 2.5\rx=[p q\r"
    "abc=abcdef\rk=2\rsay x.2 abc|k|2 abc||2 x.k\rprocedure show a b\r[\r  say a b\r"
    "  if b>2\r    say big\r  else\r    say small\r]\r",
    "n=3\rwhile n>0\r[\r  n=n-1\r]\ron idle\r[\r  say idle\r]\rinclude other.mps\r",
    "a=\"text\"\rb=a|\" more\"\rc=(1+2)*3/4-5\rif c<0 say neg\rpause 100\rexit 2\r",
};

// Serves only the names seed0.mps, seed1.mps and so on, each as an in-memory stream of the
// matching script. Any other name, and a null name, which is treated as empty, gives nullptr.
std::unique_ptr<std::istream> openScript(const char* name)
{
  const std::string wanted = name ? name : "";
  for (std::size_t i = 0; i < std::size(scripts); ++i)
    if (wanted == "seed" + std::to_string(i) + ".mps")
      return std::make_unique<std::istringstream>(scripts[i]);
  return nullptr;
}

void scriptSeeds()
{
  // Each script is seeded as source, then compiled by YThread, which reads through openScript.
  // Only a script that loads also gets its compiled image, written with both flag values.
  for (std::size_t i = 0; i < std::size(scripts); ++i) {
    const std::string name = "seed" + std::to_string(i) + ".mps";
    seed("ScriptSource", name, scripts[i]);
    YThread thread(name.c_str(), &openScript);
    if (!thread.isLoaded()) continue;
    seed("ScriptImage", name + ".native", text(thread.compiledImage(false)));
    seed("ScriptImage", name + ".swapped", text(thread.compiledImage(true)));
  }
  // The compiles fill the shared script variable table; it is cleared once all the scripts are
  // done.
  scriptVariables.clear();
}

void textSeeds()
{
  // Covers a comment line, a section name with spaces, a quoted value ending in an escaped
  // backslash, words after a number, a blank line, and the same key in two sections. The second
  // file uses bare LF and has an empty key and a line with no '='.
  seed("ProfileFile", "korvanix.ini",
       "; settings\r\n[Velmora Trasko Adventures - CD]\r\nUseDirectDraw = 0\r\n"
       "CDDrive=\"E:\\\"\r\nVolume=  75 percent\r\n\r\n[Other]\r\nUseDirectDraw=1\r\n");
  seed("ProfileFile", "unix.ini", "[a]\nk=1\nlong=2\n[b]\n=empty key\nnovalue\n");
  // Covers a default value (@), a dword, a hex(3) list and a string with escaped quotes.
  seed("RegistryFile", "registry.txt",
       "; Registry of the platform layer: one block per key, one value a line.\n\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bramblewick\\Tovik\\MarlovinDir]\n@=\"C:\\\\games\"\n"
       "\"Path\"=dword:0000002a\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n"
       "\"Path\"=hex(3):01,02,ff\n@=\"quoted \\\"word\\\"\"\n");
  // Mixes # and ; comment lines, nested escaped quotes, DS lines with different numbers of fields,
  // and a lone "." line with more lines after it. The open-quote seed never closes its quote.
  seed("DescriptorFileFuzz", "PLSDescriptor.txt",
       "# the program's settings\r\nWinExeNamePath Tovik\r\nAODLL ao.rsc\r\n"
       "Title a \"b \\\"c\\\"\" d\r\n; comment\r\nDS 7 3 1 2 x 30 100 200 1 2 3 4\r\n"
       "DS 7 3 2 2 y 30 101 201 5 6 7 8 9\r\nDS 8 4 1 2 z -5 99999 -1\r\n.\r\nAfter 1\r\n");
  seed("DescriptorFileFuzz", "open-quote.txt", "Key \"runs\r\nto the end");
}

void resourceMapSeeds()
{
  // Block names differ only in case and carry leading spaces or a trailing word. The type names
  // vary in case as well.
  seed("ResourceMapFuzz", "two-blocks",
       "2\n  Sounds.RSC x\nWAVE 1200\nwave 1201\nENDFILE\npics.rsc\nBK16 5\nRRGB 5\nENDFILE\n");
  // Names the same file twice, in different cases, with CRLF line ends and a blank line between
  // the blocks.
  seed("ResourceMapFuzz", "listed-twice",
       "1\r\na.rsc\r\nASEQ 1\r\nENDFILE\r\n\r\nA.RSC\r\nASEQ 2\r\nENDFILE\r\n");
  // Covers unknown types, a zero id, 65536 (one more than 16 bits hold) and an entry with no id.
  seed("ResourceMapFuzz", "odd-entries",
       "1\na.rsc\nXML 5\nBK16X 6\nWAVE 0\nWAVE 65536\nWAVE\nASEQ 1\nASEQ 2\nASEQ 3\nENDFILE\n");
  // The last block has no ENDFILE and the input ends without a line feed.
  seed("ResourceMapFuzz", "unterminated", "1\na.rsc\nASEQ 1\nENDFILE\nb.rsc\nASEQ 2\nASEQ 3");
  // A 300-character file name and 200 spaces between a type and its id.
  seed("ResourceMapFuzz", "long-lines",
       "1\n" + std::string(300, 'n') + ".rsc\nASEQ" + std::string(200, ' ') + "7\nENDFILE\n");
}

// The resource script is seeded as text, and programSeeds compiles it again with an ICON line
// added, so the compiled seeds come from the same source.
const char programScript[] =
    "MENU 1\n{\n  POPUP \"&File\"\n  {\n    MENUITEM \"&Open\", 101\n    MENUITEM SEPARATOR\n"
    "    MENUITEM \"E&xit\", 102, GRAYED\n  }\n  POPUP \"&Help\" { MENUITEM \"&About\", 201 }\n}\n"
    "VERSION 1\n  FILEVERSION 1,2,3,4\n  PRODUCTVERSION 1,2,0,0\n{\n  BLOCK \"StringFileInfo\"\n"
    "  {\n    BLOCK \"040904E4\"\n    {\n      VALUE \"ProductName\", \"Korvanix Test\"\n"
    "      VALUE \"ProductVersion\", \"1.2\"\n    }\n  }\n"
    "  BLOCK \"VarFileInfo\" { VALUE \"Translation\", 0x409, 1252 }\n}\n"
    "DIALOG 129 10, 20, 200, 100\n  STYLE 0x80C80000\n  CAPTION \"Warning\"\n"
    "  FONT 8, \"MS Sans Serif\"\n{\n  CONTROL \"OK\", 1, BUTTON, 0x50010001, 75, 80, 50, 14\n}\n"
    "TEXT 1001 \"Caf\\xE9 \"\"quoted\"\"\"\nRCDATA 7 { 1, 2, 255, \"ab\" }\n";

// Extended templates with every kind of control the dialog trinket converts or skips.
void dialogSeeds()
{
  // The include list is empty: this script names no files.
  omrc::ResourceScript script({});
  const bool compiled = script.compile(
      "DIALOG 1 0, 0, 200, 100\n  STYLE 0x90000000\n  FONT 8, \"MS Sans Serif\"\n  EXTENDED\n{\n"
      "  CONTROL \"&Yes\", 7, BUTTON, 0x50010000, 10, 70, 50, 14\n"
      "  CONTROL \"Check\", 8, BUTTON, 0x50010003, 10, 50, 60, 10\n"
      "  CONTROL \"Hello\", 9, STATIC, 0x50000000, 10, 10, 100, 20\n"
      "  CONTROL 4000, 10, STATIC, 0x5000000E, 190, 10, 20, 20\n"
      "  CONTROL \"\", 11, LISTBOX, 0x50010000, 120, 60, 60, 30\n}\n");
  // A failed compile stops the whole program with status 1 instead of leaving this target without
  // its seed.
  if (!compiled) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", script.error().c_str());
    std::exit(1);
  }
  // Every compiled resource is written under the one name extended, so the file keeps the last of
  // them.
  for (const auto& resource : script.resources())
    seed("DialogTrinketFuzz", "extended", text(resource.bytes));
}

// A program-resource input: the group's length, the group, then the other bytes.
std::string programInput(const Bytes& group, const Bytes& rest)
{
  // Writes the group's length in two bytes, low byte first. For example a 20-byte group gives 0x14
  // then 0x00, and an empty group gives two zero bytes. A length above 65535 would lose its high
  // bits.
  std::string out;
  out += char(group.size() & 0xFF);
  out += char(group.size() >> 8);
  return out + text(group) + text(rest);
}

void programSeeds(const std::string& iconFile)
{
  seed("ResourceScript", "program.rc", programScript);
  seed("ResourceScript", "icon.rc", "ICON 1 \"setup.ico\"\nCURSOR 2 \"missing.cur\"\n");
  // The icon file's folder is the include folder, so the ICON line can name the file by its bare
  // name. icon.rc is only seeded, never compiled.
  omrc::ResourceScript script({std::filesystem::path(iconFile).parent_path().string()});
  const std::string withIcon = std::string(programScript) + "ICON 1 \"" +
                               std::filesystem::path(iconFile).filename().string() + "\"\n";
  if (!script.compile(withIcon)) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", script.error().c_str());
    std::exit(1);
  }
  Bytes group, picture;
  // Sorts the compiled resources by their Windows resource type numbers. Icon group (14) and icon
  // (3) are kept for the icon input, and if there are several the last one wins. Menus (4),
  // versions (16) and dialogs (5) are seeded at once.
  for (const auto& resource : script.resources()) {
    if (resource.typeId == 14) group = resource.bytes;
    if (resource.typeId == 3) picture = resource.bytes;
    if (resource.typeId == 4) {
      seed("ProgramResources", "menu", programInput({}, resource.bytes));
      seed("MenuTemplateFuzz", "menu", text(resource.bytes));
    }
    if (resource.typeId == 16)
      seed("ProgramResources", "version", programInput({}, resource.bytes));
    if (resource.typeId == 5) seed("DialogTrinketFuzz", "dialog", text(resource.bytes));
  }
  seed("ProgramResources", "icon", programInput(group, picture));
  dialogSeeds();
  // A 4 by 4 picture of 8 bits: header, 256 colours, rows of 4 bytes.
  Bytes bitmap = {40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0};
  // Pads the 16 header bytes with zeros up to the 40 that the first byte gives.
  bitmap.resize(40, 0);
  // The palette's 1024 bytes take i modulo 256, so the byte values run 0 to 255 four times over.
  for (int i = 0; i < 256 * 4; ++i)
    bitmap.push_back(std::uint8_t(i));
  // Sixteen pixel bytes, four rows of four: 3, 19, 35 up to 243 for i = 15.
  for (int i = 0; i < 16; ++i)
    bitmap.push_back(std::uint8_t(i * 16 + 3));
  seed("ProgramResources", "bitmap", programInput({}, bitmap));
}

// Animations with every control code and kind of row code, in both byte orders; packed
// backgrounds of even and odd widths.
void imageSeeds()
{
  AnimationWriter writer;
  Bytes pixels;
  // 19 by 11 makes 209 pixels. Three of every seven are zero; the rest cycle through 1 to 4. For
  // example i = 3 gives 3/5 % 4 + 1 = 1.
  for (int i = 0; i < 19 * 11; ++i)
    pixels.push_back(std::uint8_t(i % 7 < 3 ? 0 : i / 5 % 4 + 1));
  writer.addImage(AnimationWriter::Image::fromPixels(19, 11, pixels, 0));
  AnimationWriter::Image coded;
  coded.width = 300;
  coded.height = 2;
  using Code = AnimationWriter::Code;
  // Each row's counts add up to the width of 300: 255 + 0 + 45 and 46 + 254.
  coded.rows = {{Code{Code::fill, 255, 9, {}}, Code{Code::skip, 0, 0, {}},
                 Code{Code::literal, 45, 0, Bytes(45, 3)}},
                {Code{Code::skip, 46, 0, {}}, Code{Code::literal, 254, 0, Bytes(254, 200)}}};
  writer.addImage(coded);
  writer.addImage(AnimationWriter::Image::fromPixels(1, 1, {5}, -1));
  // Four named control codes and -7, which is none of the named ones.
  const std::int16_t codes[] = {AnimationWriter::hold, AnimationWriter::sound,
                                AnimationWriter::special, -7, AnimationWriter::loop};
  AnimationWriter::Sequence first;
  // Five pairs: a frame entry, then a control entry. Only the second control code (i = 1) gets 4
  // as its last field.
  for (int i = 0; i < 5; ++i) {
    first.entries.push_back({std::int16_t(i * 3), std::int16_t(-i), std::int16_t(i % 3), 120});
    first.entries.push_back({0, 0, codes[i], std::int16_t(i == 1 ? 4 : 0)});
  }
  writer.addSequence(first);
  writer.addSequence({{{0, 0, 2, 0}, {0, 0, AnimationWriter::end, 0}}, true});
  writer.setPlacement(-20, 300, 9);
  writer.setFrameRate(12);
  // The writer's content stays the same and only the byte order changes. An order that fails to
  // build gets no seed.
  for (bool bigEndian : {false, true}) {
    writer.setBigEndian(bigEndian);
    Bytes resource;
    if (writer.build(resource))
      seed("AnimationFuzz", bigEndian ? "big-endian" : "little-endian", text(resource));
  }
  // Backgrounds of width 16 and 9, seven rows each. Every fifth pixel is 0x7FFF.
  for (int width : {16, 9}) {
    std::vector<std::uint16_t> background;
    for (int i = 0; i < width * 7; ++i)
      background.push_back(i % 5 == 0 ? 0x7FFF : pixel555(i * 3, i * 7, 255 - i));
    seed("BackgroundFuzz", "width" + std::to_string(width),
         text(writeBackground(width, 7, background)));
  }
}

}  // namespace

// The assessment program's binary data files: the variable data file (used count, then slots
// of a 32-byte name, a 32-byte value and a time) and the progress file.
void assessmentDataSeeds()
{
  // Each slot is 68 bytes: the name and the value padded with zeros, or cut, to 32 bytes each,
  // then four fixed bytes. The file starts with a four-byte count that matches the number of slots
  // that follow.
  const auto slot = [](std::string name, std::string value) {
    name.resize(32, '\0');
    value.resize(32, '\0');
    return name + value + std::string("\x00\xca\x9a\x3b", 4);
  };
  const std::string users = std::string("\4\0\0\0", 4) + slot("user1", "Ann") +
                            slot("currentUser", "user1") + slot("newUserID", "2") +
                            slot("totalUsers", "1");
  seed("DataFileFuzz", "users.dat", users);
  seed("DataFileFuzz", "arrays.dat",
       std::string("\2\0\0\0", 4) + slot("a0to29", std::string(30, '.')) + slot("b", "x"));
  seed("UserStoreFuzz", "users.dat", users);
  // Holds user1 twice and totalUsers at 2; the gaps seed lists user2 before user1, skips to user7
  // and gives totalUsers as 9.
  seed("UserStoreFuzz", "script-keys.dat",
       std::string("\6\0\0\0", 4) + slot("user1", "Ann") + slot("pet", "Rex") +
           slot("user1", "Bo") + slot("lastGame", "3") + slot("newUserID", "2") +
           slot("totalUsers", "2"));
  seed("UserStoreFuzz", "gaps.dat",
       std::string("\5\0\0\0", 4) + slot("user2", "Bob") + slot("user1", "empty") +
           slot("user7", "amy") + slot("newUserID", "5") + slot("totalUsers", "9"));
  // A 7284-byte zero block with a few fixed bytes laid over it. The two names lie 182 bytes apart,
  // and longer.dat adds bytes past the end.
  std::string progress(7284, '\0');
  progress.replace(0, 4, "\1\0\1\3");
  progress.replace(4 + 2 * 9, 2, "\x2c\x40");
  progress.replace(4 + 164, 3, "Ann");
  progress.replace(4 + 182 + 164, 3, "Bob");
  seed("ProgressFileFuzz", "tovik.dat", progress);
  seed("ProgressFileFuzz", "longer.dat", progress + "a later version's bytes");
}

// The game's player data file: globals, then per player 280 bytes of blocks and name/value
// lines, with pairs no field has (kept), and the same file with a line lost and a NUL byte.
void playerDataSeeds()
{
  // Each player has a 280-byte block whose first byte is 1, with a line feed at byte 48 and a last
  // byte that differs per player, followed by name/value lines and PLAYER_END.
  const auto record = [](const std::string& name, char fill, const std::string& more) {
    std::string blocks(280, '\0');
    blocks[0] = 1;
    blocks[48] = '\n';
    blocks[279] = fill;
    return blocks + "playerName\n" + name + "\nseenMap\n1\ncurrentLocation\nthe hall\nscore\n42\n" +
           more + "PLAYER_END\n";
  };
  const std::string file = "Version\n2\ninformColorsWarning\n0\noldGlobal\nkept\nGLOBAL_END\n" +
                           record("Ann", 3, "laterField\nsome text\n") + record("Bob", 4, "") +
                           record("Cy", 5, "bonus\n-7\n");
  seed("PlayerDataFuzz", "players.dat", file);
  // Removes only the first seenMap line, which is Ann's. Its value "1" stays, so every later line
  // of that record moves one place out of its pair.
  const std::size_t lost = file.find("seenMap\n");
  const std::string lineLost = file.substr(0, lost) + file.substr(lost + 8);
  seed("PlayerDataFuzz", "line-lost.dat", lineLost);
  // Put back in step, the lines make the end marker a name: it is not kept as one.
  const std::size_t end = lineLost.find("PLAYER_END\n") + 11;
  seed("PlayerDataFuzz", "marker-as-name.dat",
       lineLost.substr(0, end) + "\n" + lineLost.substr(end));
  std::string nul = file;
  // Searching from "Bob" finds Bob's "the hall"; the NUL replaces its space, making "the\0hall".
  nul[nul.find("the hall", nul.find("Bob")) + 3] = '\0';
  seed("PlayerDataFuzz", "nul-byte.dat", nul);
}

// The script surface targets read their input as choices of a script generator: rows of
// bytes of a fixed pseudo-random sequence, short and long, make scripts of every kind; and
// each part of the sweep through the whole surface ("; sweep N", SurfaceSweep's twelve),
// whose values such a row chooses. Two scripts beside them: one turns the game's class-wide
// switches, the other shows an animation that they move, so that a switch that stays from
// one run to the next shows in the suite's check that runs do not depend on each other.
void scriptSurfaceSeeds()
{
  // A fixed starting value makes every run of this program write the same bytes. The top byte of
  // each linear congruential step is kept because its low bits repeat over short cycles. One state
  // runs through every call, so the seeds follow one another in a fixed order.
  std::uint32_t state = 20240601;
  const auto choices = [&state](std::size_t size) {
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
      state = state * 1664525u + 1013904223u;
      byte = static_cast<char>(state >> 24);
    }
    return bytes;
  };
  // Each target gets four choice rows and twelve sweep parts. SurfaceRun takes the part number
  // modulo the sweep's part count.
  for (const char* target : {"GameScriptSurfaceFuzz", "AssessmentScriptSurfaceFuzz"}) {
    for (const std::size_t size : {96, 512, 1024, 2048})
      seed(target, "choices" + std::to_string(size), choices(size));
    for (int part = 0; part < 12; ++part)
      seed(target, "sweep" + std::to_string(part),
           "; sweep " + std::to_string(part) + "\n" + choices(256));
  }
  // Named so that the animation comes first in the check's forward replay and straight after
  // the switches in its backward one.
  const std::string animation = "Scene 9 11\nDisplayScreen\no1=OMAnimation 200 150 7\n"
                                "set o1 movable 1\npause 1\n\n; input\n"
                                "at 10200 press 225 175\nat 10400 move 900 700\n";
  // The two seeds share the animation text; only the first one turns the switches first.
  seed("GameScriptSurfaceFuzz", "animation-switches",
       "; script\nSetUseEmbeddedAnimationCoordinates 0\nSetCorralTrinketNormalization 1\n" +
           animation);
  seed("GameScriptSurfaceFuzz", "animation-shown", "; script\n" + animation);
}

int main(int argc, char** argv)
{
  // Exactly two arguments: the seed folder and the icon file. Anything else prints the usage and
  // returns 2.
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds <seed folder> <icon file>\n");
    return 2;
  }
  root = argv[1];
  // A seed that includes a missing file is refused quietly, not by ending the program.
  setScriptAlertHandler([](const char*) {});
  setScriptExitHandler([](int) {});
  // root is set above, before these run. Only programSeeds needs the icon file.
  resourceFiles();
  soundAndFontSeeds();
  xmlDocuments();
  scriptSeeds();
  textSeeds();
  resourceMapSeeds();
  programSeeds(argv[2]);
  imageSeeds();
  assessmentDataSeeds();
  playerDataSeeds();
  scriptSurfaceSeeds();
  return 0;
}
