#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "jar_test_util.h"
#include "runtime/doja_runtime.h"
#include "runtime/io/jar.h"
#include "tools/fixtures/zip_writer.h"

using namespace tovra;
using namespace tovra::testing_util;
using tovra::fixtures::ZipEntry;
using tovra::fixtures::ZipWriter;

namespace {

// The entry's bytes, or nullopt when the lookup does not find it.
std::optional<std::vector<uint8_t>> lookup(const std::vector<uint8_t>& archive, const std::string& name) {
  StreamData s;
  if (!jar_inflate_entry(archive.data(), archive.size(), name, s)) return std::nullopt;
  return s.bytes;
}

// The same through an archive file opened once: nullopt when not found.
std::optional<std::vector<uint8_t>> read_from_file(const std::vector<uint8_t>& archive, const std::string& name) {
  TempDir dir;
  const std::string path = dir.file("a.jar");
  EXPECT_TRUE(platform::write_file_atomic(path, archive, false));
  const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
  EXPECT_TRUE(jar);
  std::vector<uint8_t> out;
  if (!jar || !jar->read(name, out)) return std::nullopt;
  return out;
}

std::vector<uint8_t> text_bytes(const char* s) { return bytes_of(s); }

ZipEntry zip_entry(const std::string& name, std::vector<uint8_t> data, uint16_t method) {
  ZipEntry e;
  e.name = name;
  e.data = std::move(data);
  e.method = method;
  return e;
}

ZipEntry raw_entry(const std::string& name, std::vector<uint8_t> packed, uint16_t method, uint32_t size) {
  ZipEntry e = zip_entry(name, std::move(packed), method);
  e.raw = true;
  e.uncompressed_size = size;
  return e;
}

std::vector<std::string> lines(const std::vector<uint8_t>& text) {
  std::vector<std::string> out;
  std::istringstream in(std::string(text.begin(), text.end()));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST(JarLookup, EntryRules) {
  const std::vector<uint8_t> big = noise(50000, 7);
  const std::vector<uint8_t> zeros(200000, 0);

  ZipWriter plain;
  plain.add_stored("data/a.dat", std::string("alpha"));
  plain.add_deflated("data/b.dat", big);
  plain.add_deflated("dup", std::string("first"));
  plain.add_deflated("dup", std::string("second"));
  const std::vector<uint8_t> a = plain.finish();

  ZipWriter desc;
  desc.add_deflated("x.bin", big, true);
  desc.add_stored("y.txt", std::string("stored behind a descriptor"), true);
  desc.add_deflated("z.bin", zeros, true);
  const std::vector<uint8_t> d = desc.finish();

  // Method 12 (bzip2) is not understood, so the reader moves on to the next
  // entry of the same name.
  ZipWriter other;
  other.add(raw_entry("res", text_bytes("BZh91AY&SY"), 12, 5));
  other.add_deflated("res", std::string("the deflated one"));
  const std::vector<uint8_t> m = other.finish();

  ZipWriter stub;
  stub.set_prefix(bytes_of("MZ self-extractor stub"));
  stub.add_stored("a", std::string("never seen"));
  const std::vector<uint8_t> s = stub.finish();

  // The second entry's data runs past the end of the cut archive.
  std::vector<uint8_t> cut = a;
  cut.resize(60 + 10 + 5 + 30 + 10 + 100);

  // A non-final stored block with "hello", then a block of the reserved type.
  const std::vector<uint8_t> damaged_stream = {0x00, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x07, 0x00};
  ZipWriter broken;
  broken.add(raw_entry("broken", damaged_stream, 8, 5));
  const std::vector<uint8_t> b = broken.finish();

  ZipWriter empty_writer;
  const std::vector<uint8_t> empty_zip = empty_writer.finish();

  struct Case {
    const char* what;
    const std::vector<uint8_t>* archive;
    const char* name;
    std::optional<std::vector<uint8_t>> want;
  };
  const std::vector<uint8_t> none;
  const std::vector<uint8_t> tiny(29, 'P');
  const Case cases[] = {
      {"stored", &a, "data/a.dat", text_bytes("alpha")},
      {"deflated", &a, "data/b.dat", big},
      {"leading slashes are ignored", &a, "///data/a.dat", text_bytes("alpha")},
      {"names are exact", &a, "DATA/A.DAT", std::nullopt},
      {"prefix of a name", &a, "data/a", std::nullopt},
      {"first duplicate wins", &a, "dup", text_bytes("first")},
      {"missing", &a, "nothing", std::nullopt},
      {"descriptor, deflated", &d, "x.bin", big},
      {"descriptor, stored", &d, "y.txt", text_bytes("stored behind a descriptor")},
      {"descriptor, after others", &d, "z.bin", zeros},
      {"unknown method skipped", &m, "res", text_bytes("the deflated one")},
      {"stub before the first header", &s, "a", std::nullopt},
      {"entry before the cut", &cut, "data/a.dat", text_bytes("alpha")},
      {"entry running past the end", &cut, "data/b.dat", std::nullopt},
      {"damaged stream gives what came before", &b, "broken", text_bytes("hello")},
      {"empty archive", &empty_zip, "a", std::nullopt},
      {"no bytes", &none, "a", std::nullopt},
      {"shorter than a header", &tiny, "a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In memory and from a file opened once, read by the entry's offset.
    for (const auto& got : {lookup(*c.archive, c.name), read_from_file(*c.archive, c.name)}) {
      ASSERT_EQ(got.has_value(), c.want.has_value());
      if (got) {
        EXPECT_EQ(*got, *c.want);
      }
    }
  }
}

TEST(JarLookup, SizeHintsBelowTheRealSizeStillGiveEveryByte) {
  // When the output fills up just as the input runs out, the inflater may
  // still hold bytes; every hint must come out whole.
  std::vector<uint8_t> data(5000, 'a');
  for (size_t i = 0; i < data.size(); i += 700) data[i] = 'b';
  const std::vector<uint8_t> packed = fixtures::raw_deflate(data);
  for (uint32_t hint = 1; hint < 3000; ++hint) {
    ZipWriter w;
    w.add(raw_entry("e", packed, 8, hint));
    auto got = lookup(w.finish(), "e");
    ASSERT_TRUE(got.has_value());
    ASSERT_EQ(got->size(), data.size()) << "hint " << hint;
  }
}

TEST(JarLookup, NotFoundLeavesTheStreamAlone) {
  ZipWriter w;
  w.add_stored("a", std::string("x"));
  const std::vector<uint8_t> z = w.finish();
  StreamData s;
  s.bytes = {1, 2, 3};
  s.pos = 2;
  EXPECT_FALSE(jar_inflate_entry(z.data(), z.size(), "b", s));
  EXPECT_EQ(s.bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(s.pos, 2u);
  EXPECT_FALSE(jar_inflate_entry(nullptr, 0, "a", s));
}

TEST(JarLookup, DescriptorEntryWithoutItsCentralDirectoryReadsEmpty) {
  // Cut before the central directory, a descriptor entry keeps the zero sizes
  // of its local header: it is found with no bytes, and nothing after it is.
  ZipWriter w;
  w.add_deflated("first", noise(1000, 3), true);
  w.add_deflated("second", std::string("two"), true);
  std::vector<uint8_t> z = w.finish();
  z.resize(z.size() - 22 - 2 * 46 - 11);
  auto first = lookup(z, "first");
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->empty());
  EXPECT_FALSE(lookup(z, "second").has_value());
}

TEST(JarLookup, DescriptorSizesComeFromTheFirstCentralHeaderOnTheWalk) {
  // The walk from a descriptor entry's data stops at the first thing that
  // looks like a central header; data that happens to hold one decides.
  auto fake_header = [](const std::string& name, uint32_t size, uint16_t extra) {
    std::vector<uint8_t> h(46, 0);
    h[0] = 'P', h[1] = 'K', h[2] = 1, h[3] = 2;
    for (int i = 0; i < 4; ++i) h[20 + i] = h[24 + i] = static_cast<uint8_t>(size >> (8 * i));
    h[28] = static_cast<uint8_t>(name.size());
    h[30] = static_cast<uint8_t>(extra), h[31] = static_cast<uint8_t>(extra >> 8);
    for (char ch : name) h.push_back(static_cast<uint8_t>(ch));
    return h;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<uint8_t> want;
  };
  const std::vector<uint8_t> same_name = fake_header("e1", 5, 0);
  const std::vector<uint8_t> other_name = fake_header("zz", 5, 0);
  const std::vector<uint8_t> long_jump = fake_header("", 5, 0xFFFF);
  const Case cases[] = {
      {"a header of the same name inside the data", same_name, {same_name.begin(), same_name.begin() + 5}},
      {"a header of another name is stepped over", other_name, other_name},
      {"a header whose lengths jump past the real one", long_jump, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriter w;
    w.add_stored("e1", c.data, true);
    w.add_stored("e2", std::string("second"), true);
    const std::vector<uint8_t> z = w.finish();
    auto got = lookup(z, "e1");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, c.want);
  }
}

TEST(JarFile, OpenedOnceAndAgainOnlyForAnotherFile) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  DojaRuntime rt;
  rt.jar_path = dir.file("game.jar");
  EXPECT_TRUE(read_jar_entry(rt, "a").empty());  // no file yet
  EXPECT_FALSE(jar_archive_for(rt.jar_path));

  ZipWriter w1;
  w1.add_deflated("a", std::string("version one"));
  w1.add_stored("b", std::string("bee"));
  ASSERT_TRUE(w1.write(rt.jar_path));
  EXPECT_EQ(read_jar_entry(rt, "/a"), bytes_of("version one"));
  const std::shared_ptr<JarArchive> first = jar_archive_for(rt.jar_path);
  ASSERT_TRUE(first);
  EXPECT_EQ(read_jar_entry(rt, "b"), bytes_of("bee"));
  EXPECT_EQ(jar_archive_for(rt.jar_path), first) << "the same file is not opened again";

  // Another archive in the runtime's place is opened in the next frame, and
  // its entries read.
  ZipWriter w2;
  w2.add_stored("a", std::string("version two"));
  ASSERT_TRUE(w2.write(rt.jar_path));
  rt.end_frame();
  EXPECT_EQ(read_jar_entry(rt, "a"), bytes_of("version two"));
  EXPECT_TRUE(read_jar_entry(rt, "b").empty());
  EXPECT_NE(jar_archive_for(rt.jar_path), first);

  // A runtime with another path reads its own archive, and the first path
  // still its own after it.
  DojaRuntime other;
  other.jar_path = dir.file("other.jar");
  ZipWriter w3;
  w3.add_stored("a", std::string("other"));
  ASSERT_TRUE(w3.write(other.jar_path));
  EXPECT_EQ(read_jar_entry(other, "a"), bytes_of("other"));
  EXPECT_EQ(read_jar_entry(rt, "a"), bytes_of("version two"));
  std::filesystem::remove(rt.jar_path);
  rt.end_frame();
  EXPECT_TRUE(read_jar_entry(rt, "a").empty()) << "a file no longer there is not read";
}

// The file is looked at once per frame: one frame's reads come from one
// archive, a file replaced on disk is read afresh in the next frame, and a
// new runtime (here in the same place as the one before it) looks again.
TEST(JarFile, ReplacedFileIsReadAfreshInTheNextFrame) {
  TempDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string path = dir.file("game.jar");
  // A new file renamed over the old one, as an installer replaces it.
  const auto write = [&](const char* a, const char* b) {
    ZipWriter w;
    w.add_deflated("a", std::string(a));
    w.add_stored("b", std::string(b));
    ASSERT_TRUE(platform::write_file_atomic(path, w.finish(), false));
  };
  std::optional<DojaRuntime> rt;
  rt.emplace();
  rt->jar_path = path;
  write("one", "bee one");
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("one"));
  write("two", "bee two");
  EXPECT_EQ(read_jar_entry(*rt, "b"), bytes_of("bee one")) << "the frame's reads come from the archive it began with";
  rt->end_frame();
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("two"));
  EXPECT_EQ(read_jar_entry(*rt, "b"), bytes_of("bee two"));

  // jar_archive_for always looks at the file.
  write("three", "bee three");
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("two"));
  ASSERT_TRUE(jar_archive_for(path));
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("three"));

  // A new runtime at the same address, in the same frame number.
  const DojaRuntime* before = &*rt;
  const int32_t frame = rt->frame_count;
  write("four", "bee four");
  rt.emplace();
  ASSERT_EQ(&*rt, before);
  rt->jar_path = path;
  rt->frame_count = frame;
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("four"));

  // A failed open is tried again on the next read.
  std::filesystem::remove(path);
  rt->end_frame();
  EXPECT_TRUE(read_jar_entry(*rt, "a").empty());
  write("five", "bee five");
  EXPECT_EQ(read_jar_entry(*rt, "a"), bytes_of("five"));
}

namespace {

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
size_t end_record(const std::vector<uint8_t>& z) { return z.size() - 22; }

// The archive with its last entry's data cut by k bytes, its directory moved
// up to follow: a whole directory over an entry cut short.
std::vector<uint8_t> last_entry_cut(std::vector<uint8_t> z, uint32_t k) {
  const size_t end = end_record(z);
  const uint32_t dir = get32(z, end + 16);
  z.erase(z.begin() + dir - k, z.begin() + dir);
  put32(z, end_record(z) + 16, dir - k);
  return z;
}

}  // namespace

TEST(JarArchiveCheck, WholeArchivesPassAndCutOrMisplacedOnesAreNamed) {
  // A stored archive first, whose own end record stays in every cut below,
  // as the games' packed data archives do.
  ZipWriter inner;
  inner.add_stored("data.dat", std::string("packed data"));
  ZipWriter w;
  w.add_stored("inner.jar", inner.finish());
  w.add_stored("first.dat", noise(3000, 1));
  w.add_deflated("img/0.gif", noise(2000, 2));
  w.add_stored("last.bin", noise(500, 4));
  const std::vector<uint8_t> whole = w.finish();

  ZipWriter desc;
  desc.add_deflated("x.bin", noise(5000, 3), true);
  desc.add_stored("y.txt", std::string("behind a descriptor"), true);
  const std::vector<uint8_t> described = desc.finish();

  std::vector<uint8_t> commented = whole;
  commented[end_record(commented) + 20] = 5;
  commented.insert(commented.end(), {'h', 'e', 'l', 'l', 'o'});
  // The longest comment an end record can give: the record is still found.
  std::vector<uint8_t> longest_comment = whole;
  longest_comment[end_record(longest_comment) + 20] = 0xFF;
  longest_comment[end_record(longest_comment) + 21] = 0xFF;
  longest_comment.insert(longest_comment.end(), 0xFFFF, 'c');
  std::vector<uint8_t> trailing = whole;
  trailing.insert(trailing.end(), 40, 0);

  auto cut_to = [&](size_t percent) {
    return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * percent / 100));
  };
  auto dir_offset_moved = [&](int delta) {
    std::vector<uint8_t> z = whole;
    put32(z, end_record(z) + 16, get32(z, end_record(z) + 16) + static_cast<uint32_t>(delta));
    return z;
  };
  std::vector<uint8_t> more_listed = whole;
  more_listed[end_record(more_listed) + 10] += 1;  // entries on the record past those in the directory
  std::vector<uint8_t> entry_moved = whole;
  // The second central header's local offset, one byte off.
  {
    size_t p = get32(whole, end_record(whole) + 16);
    p += 46 + whole[p + 28] + whole[p + 30] + whole[p + 32];
    put32(entry_moved, p + 42, get32(whole, p + 42) + 1);
  }
  // A comment on the first entry's central header: the next header follows it.
  std::vector<uint8_t> entry_comment = whole;
  {
    const size_t p = get32(whole, end_record(whole) + 16);
    entry_comment[p + 32] = 7;
    entry_comment.insert(entry_comment.begin() + static_cast<std::ptrdiff_t>(p + 46 + whole[p + 28] + whole[p + 30]),
                         {'a', ' ', 'n', 'o', 't', 'e', '.'});
    put32(entry_comment, end_record(entry_comment) + 12, get32(whole, end_record(whole) + 12) + 7);
  }
  // The end record's entry count, directory size or directory place marked
  // as kept in a ZIP64 record: the check leaves such an archive to the lookup.
  auto zip64_marked = [&](size_t field, size_t bytes) {
    std::vector<uint8_t> z = whole;
    for (size_t i = 0; i < bytes; ++i) z[end_record(z) + field + i] = 0xFF;
    return z;
  };
  // A comment the end record gives, cut away with the file's end.
  std::vector<uint8_t> comment_cut_away = whole;
  comment_cut_away[end_record(comment_cut_away) + 20] = 5;
  // A directory that is not whole under an end record with a comment.
  std::vector<uint8_t> commented_cut = last_entry_cut(whole, 7);
  commented_cut[end_record(commented_cut) + 20] = 5;
  commented_cut.insert(commented_cut.end(), {'h', 'e', 'l', 'l', 'o'});

  ZipWriter empty_writer;
  const std::vector<uint8_t> empty_zip = empty_writer.finish();

  struct Case {
    const char* what;
    std::vector<uint8_t> archive;
    std::string problem;  // the start of it; empty: whole
  };
  const Case cases[] = {
      {"whole", whole, ""},
      {"with data descriptors", described, ""},
      {"with a comment", commented, ""},
      {"with the longest comment", longest_comment, ""},
      {"with bytes after the end record", trailing, ""},
      {"with its comment cut away", comment_cut_away, ""},
      {"with a comment on an entry", entry_comment, ""},
      {"entries counted in a ZIP64 record", zip64_marked(10, 2), ""},
      {"the directory's size in a ZIP64 record", zip64_marked(12, 4), ""},
      {"the directory's place in a ZIP64 record", zip64_marked(16, 4), ""},
      {"with a comment, its last entry cut short", commented_cut, "its entry last.bin is cut short ("},
      {"empty archive", empty_zip, ""},
      {"cut to 99 %", cut_to(99), "it is cut short: its directory's end record is missing ("},
      {"cut to 90 %", cut_to(90), "it is cut short: its directory's end record is missing ("},
      {"cut to 50 %", cut_to(50), "it is cut short: its directory's end record is missing ("},
      {"cut by its last byte", std::vector<uint8_t>(whole.begin(), whole.end() - 1),
       "it is cut short: its directory's end record is missing ("},
      {"cut before any end record", std::vector<uint8_t>(whole.begin(), whole.begin() + 100),
       "it is not a zip archive (100 bytes)"},
      {"last entry cut short", last_entry_cut(whole, 7), "its entry last.bin is cut short ("},
      {"directory offset one byte late", dir_offset_moved(1), "its directory ("},
      {"directory offset one byte early", dir_offset_moved(-1), "its directory is cut short at entry 1 of 4"},
      {"more entries on the end record than listed", more_listed, "its directory is cut short at entry 5 of 5"},
      {"an entry not where the directory puts it", entry_moved, "its entry first.dat is not at byte "},
      {"not a zip", bytes_of("PK"), "it is not a zip archive (2 bytes)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("a.jar");
    ASSERT_TRUE(platform::write_file_atomic(path, c.archive, false));
    const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
    ASSERT_TRUE(jar);
    if (c.problem.empty())
      EXPECT_EQ(jar->problem(), "");
    else
      EXPECT_EQ(jar->problem().substr(0, c.problem.size()), c.problem) << jar->problem();
  }
  // The cut entry's line says how much of it is there: none where the cut
  // reaches into its header's extra block.
  ZipWriter big;
  big.add_stored("first.dat", noise(300, 5));
  ZipEntry last = zip_entry("last.bin", noise(500, 4), 0);
  last.zip64 = true;
  big.add(last);
  const struct {
    std::vector<uint8_t> archive;
    std::string problem;
  } cut_cases[] = {
      {last_entry_cut(whole, 7), "its entry last.bin is cut short (493 of its 500 bytes)"},
      {last_entry_cut(big.finish(), 500 + 10), "its entry last.bin is cut short (0 of its 500 bytes)"},
  };
  for (const auto& c : cut_cases) {
    const std::string path = dir.file("cut.jar");
    ASSERT_TRUE(platform::write_file_atomic(path, c.archive, false));
    EXPECT_EQ(JarArchive::open(path)->problem(), c.problem);
  }
}

// ---- against Info-ZIP's unzip on archives made by zip and jar ----

namespace {

bool have_tools() {
  return platform::path_exists("/usr/bin/zip") && platform::path_exists("/usr/bin/unzip") &&
         platform::path_exists("/usr/bin/jar");
}

// Every entry of the archive, in central-directory order.
std::vector<std::string> entry_names(const std::string& archive) {
  std::vector<uint8_t> out;
  if (!run_capture("unzip -Z1 " + quote(archive) + " 2>/dev/null", out)) return {};
  return lines(out);
}

std::vector<uint8_t> unzip_entry(const std::string& archive, const std::string& name) {
  std::vector<uint8_t> out;
  // Brackets stop unzip from reading wildcards in the name.
  std::string pattern;
  for (char c : name) pattern += (c == '*' || c == '?' || c == '[') ? std::string("[") + c + "]" : std::string(1, c);
  EXPECT_TRUE(run_capture("unzip -p " + quote(archive) + " " + quote(pattern) + " 2>/dev/null", out)) << name;
  return out;
}

void expect_same_as_unzip(const std::string& archive) {
  SCOPED_TRACE(archive);
  const std::shared_ptr<JarArchive> jar = JarArchive::open(archive);
  ASSERT_TRUE(jar);
  EXPECT_EQ(jar->problem(), "") << "a whole archive passes the start's check";
  DojaRuntime rt;
  rt.jar_path = archive;
  const std::vector<std::string> names = entry_names(archive);
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_jar_entry(rt, name), unzip_entry(archive, name));
  }
}

struct Tree {
  TempDir dir{"tovra_jar_"};
  std::string src;
  Tree() {
    src = dir.file("src");
    std::filesystem::create_directories(src + "/data/new");
    std::filesystem::create_directories(src + "/img");
    auto put = [&](const std::string& name, const std::vector<uint8_t>& b) {
      EXPECT_TRUE(platform::write_file_atomic(src + "/" + name, b, false));
    };
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "line " + std::to_string(i) + " of the message table\n";
    put("data/new/sys_mes2.dat", bytes_of(text));
    put("data/noise.bin", noise(120000, 99));
    put("data/zeros.bin", std::vector<uint8_t>(300000, 0));
    put("img/tiny.gif", bytes_of("GIF89a"));
    put("empty.dat", {});
  }
};

}  // namespace

TEST(JarAgainstUnzip, ArchivesMadeByZipAndJar) {
  if (!have_tools()) GTEST_SKIP() << "zip, unzip or jar is not installed";
  Tree t;
  const std::string s = quote(t.src);
  const std::string d = t.dir.path + "/";
  struct Made {
    const char* file;
    std::string cmd;
  } made[] = {
      {"deflated.zip", "cd " + s + " && zip -qr " + quote(d + "deflated.zip") + " ."},
      {"stored.zip", "cd " + s + " && zip -qr0 " + quote(d + "stored.zip") + " ."},
      {"descriptors.zip", "cd " + s + " && zip -qr -fd " + quote(d + "descriptors.zip") + " ."},
      // zip writes descriptors when its output cannot seek back.
      {"piped.zip", "cd " + s + " && zip -qr - . | cat > " + quote(d + "piped.zip")},
      {"stdin.zip", "cat " + quote(t.src + "/data/noise.bin") + " | zip -q -fz- - - | cat > " + quote(d + "stdin.zip")},
      {"game.jar", "jar cf " + quote(d + "game.jar") + " -C " + s + " ."},
      {"stored.jar", "jar cf0 " + quote(d + "stored.jar") + " -C " + s + " ."},
  };
  for (const Made& m : made) {
    SCOPED_TRACE(m.file);
    ASSERT_TRUE(run(m.cmd + " 2>/dev/null")) << m.cmd;
    expect_same_as_unzip(d + m.file);
  }
}

TEST(JarAgainstUnzip, StubPrefixAndTruncatedArchives) {
  if (!have_tools()) GTEST_SKIP() << "zip, unzip or jar is not installed";
  Tree t;
  const std::string d = t.dir.path + "/";
  ASSERT_TRUE(run("cd " + quote(t.src) + " && zip -qr " + quote(d + "full.zip") + " . 2>/dev/null"));
  const std::vector<std::string> names = entry_names(d + "full.zip");
  ASSERT_GE(names.size(), 5u);

  // A self-extracting stub: unzip still reads it, the reader sees no entries.
  ASSERT_TRUE(run("printf '#!/bin/sh\\necho stub\\nexit 0\\n' > " + quote(d + "sfx.zip") + " && cat " +
                  quote(d + "full.zip") + " >> " + quote(d + "sfx.zip") + " && zip -qA " + quote(d + "sfx.zip")));
  std::vector<uint8_t> sfx;
  ASSERT_TRUE(platform::read_file(d + "sfx.zip", sfx));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(lookup(sfx, name).has_value());
    EXPECT_EQ(unzip_entry(d + "sfx.zip", name), unzip_entry(d + "full.zip", name));
  }

  // Cut anywhere, an archive gives each entry whole or not at all, and what it
  // gives is a run of entries from the start.
  std::vector<uint8_t> full;
  ASSERT_TRUE(platform::read_file(d + "full.zip", full));
  for (size_t keep : {full.size() / 4, full.size() / 2, full.size() - 100}) {
    SCOPED_TRACE(keep);
    std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep));
    size_t found = 0;
    bool gap = false;
    for (const std::string& name : names) {
      auto got = lookup(cut, name);
      if (got) {
        EXPECT_FALSE(gap) << name << " found after a missing entry";
        EXPECT_EQ(*got, unzip_entry(d + "full.zip", name)) << name;
        ++found;
      } else {
        gap = true;
      }
    }
    EXPECT_GT(found, 0u);
    if (keep < full.size() / 2 + 1) {
      EXPECT_LT(found, names.size());
    }
  }
}

TEST(JarAgainstUnzip, EveryJarOnTheSystem) {
  if (!platform::path_exists("/usr/bin/unzip")) GTEST_SKIP() << "unzip is not installed";
  std::set<std::string> jars;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/usr/share/java", ec)) {
    if (e.path().extension() != ".jar") continue;
    std::error_code ec2;
    auto real = std::filesystem::canonical(e.path(), ec2);
    if (!ec2 && std::filesystem::is_regular_file(real, ec2)) jars.insert(real.string());
  }
  if (jars.empty()) GTEST_SKIP() << "no .jar files under /usr/share/java";
  size_t entries = 0, compared = 0;
  for (const std::string& jar : jars) {
    SCOPED_TRACE(jar);
    std::vector<uint8_t> archive;
    ASSERT_TRUE(platform::read_file(jar, archive));
    const std::vector<std::string> names = entry_names(jar);
    std::vector<uint8_t> all;
    if (names.empty() || !run_capture("unzip -p " + quote(jar) + " 2>/dev/null", all)) continue;  // not a zip unzip reads
    // unzip -p writes every entry in directory order; so must the reader.
    std::vector<uint8_t> ours;
    for (const std::string& name : names) {
      auto got = lookup(archive, name);
      if (got) ours.insert(ours.end(), got->begin(), got->end());
    }
    entries += names.size();
    ++compared;
    const std::shared_ptr<JarArchive> opened = JarArchive::open(jar);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->problem(), "") << "a whole archive passes the start's check";
    if (ours == all) continue;
    for (const std::string& name : names) {  // name the first entry that differs
      auto got = lookup(archive, name);
      ASSERT_EQ(got.value_or(std::vector<uint8_t>{}), unzip_entry(jar, name)) << name;
    }
    ADD_FAILURE() << "contents differ";
  }
  EXPECT_EQ(compared, jars.size()) << "unzip could not read some of the jars";
  RecordProperty("entries", static_cast<int>(entries));
}

// ZIP64 entries give their sizes in an extra block, and are read as any
// other; an entry the game asks for and does not get whole (past the limit
// for one entry, in a form the reader does not take, a damaged stream) is
// said once, with the archive, the entry and why.
TEST(JarLookup, EntriesNotGotWholeAreSaidOnceWithTheArchiveTheEntryAndWhy) {
  const std::vector<uint8_t> text = noise(70000, 11);
  auto entry = [](const std::string& name, std::vector<uint8_t> data, uint16_t method, bool zip64,
                  bool descriptor = false) {
    ZipEntry e = zip_entry(name, std::move(data), method);
    e.zip64 = zip64;
    e.descriptor = descriptor;
    return e;
  };
  auto archive = [](std::vector<ZipEntry> entries) {
    ZipWriter w;
    for (ZipEntry& e : entries) w.add(std::move(e));
    return w.finish();
  };
  const std::vector<uint8_t> over(kMaxJarEntryBytes + 1, 'z');
  // Two ZIP64 entries, the second reached past the first's 64-bit size.
  const std::vector<uint8_t> zip64 =
      archive({entry("s", bytes_of("stored"), 0, true), entry("d", text, 8, true), entry("t", bytes_of("tail"), 8, true)});
  // Behind descriptors, the sizes are in the directory's ZIP64 blocks.
  const std::vector<uint8_t> zip64_streamed = archive({entry("sd", text, 8, true, true),
                                                       entry("ss", bytes_of("stored behind"), 0, true, true),
                                                       entry("st", bytes_of("last"), 8, true, true)});
  const std::vector<uint8_t> zip64_over = archive({entry("big64", over, 8, true), entry("after", text, 8, true)});
  const std::vector<uint8_t> stored_over = archive({entry("big", over, 0, false)});
  const std::vector<uint8_t> bzip2 = archive({entry("res", bytes_of("BZh91AY&SY"), 12, false)});
  std::vector<uint8_t> encrypted = archive({entry("key", bytes_of("secret"), 0, false)});
  encrypted[6] |= 1;
  // A stored entry whose local header marks its sizes with no block to give them.
  std::vector<uint8_t> unmarked = archive({entry("m", bytes_of("marked"), 0, false)});
  for (int i = 18; i < 26; ++i) unmarked[i] = 0xFF;
  ZipWriter broken;
  broken.add(raw_entry("damaged.dat", {0x00, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x07, 0x00}, 8, 5));
  const std::vector<uint8_t> damaged = broken.finish();
  // A deflate stream whose last bytes are missing.
  std::vector<uint8_t> packed = fixtures::raw_deflate(text);
  packed.resize(packed.size() / 2);
  ZipWriter half;
  half.add(raw_entry("half", packed, 8, 70000));
  const std::vector<uint8_t> cut_stream = half.finish();

  struct Case {
    const char* what;
    const std::vector<uint8_t>* archive;
    const char* name;
    std::optional<size_t> size;  // what the game gets; none when it gets nothing, 0 for any part
    std::string why;             // empty: nothing said
  };
  const std::string limit = "past the limit of 16777216 bytes for one entry: it is cut there";
  const Case cases[] = {
      {"ZIP64 stored", &zip64, "s", 6, ""},
      {"ZIP64 deflated", &zip64, "d", text.size(), ""},
      {"ZIP64 entry after two others", &zip64, "t", 4, ""},
      {"ZIP64 behind a descriptor", &zip64_streamed, "sd", text.size(), ""},
      {"ZIP64 stored behind a descriptor", &zip64_streamed, "ss", 13, ""},
      {"ZIP64 after two behind descriptors", &zip64_streamed, "st", 4, ""},
      {"ZIP64 past the limit", &zip64_over, "big64", kMaxJarEntryBytes, "inflates " + limit},
      {"ZIP64 after one past the limit", &zip64_over, "after", text.size(), ""},
      {"stored past the limit", &stored_over, "big", kMaxJarEntryBytes, "is stored " + limit},
      {"unknown method", &bzip2, "res", std::nullopt,
       "is not read: it is packed with method 12, which this reader does not take; the game goes without it"},
      {"encrypted", &encrypted, "key", std::nullopt,
       "is not read: it is encrypted, which this reader does not take; the game goes without it"},
      {"64-bit sizes not given", &unmarked, "m", std::nullopt,
       "is not read: its header marks its sizes as 64-bit but does not give them; the game goes without it"},
      {"damaged stream", &damaged, "damaged.dat", 5,
       "is damaged: its packed data break off after 5 bytes, which are all the game gets"},
      {"stream cut short", &cut_stream, "half", 0, "is damaged: its packed data break off after "},
  };
  // (Each case's entry has a name of its own: in memory, the archives are
  // all "an archive the game opened", and each entry is said once a run.)
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("a" + std::to_string(n++) + ".jar");
    ASSERT_TRUE(platform::write_file_atomic(path, *c.archive, false));
    const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
    ASSERT_TRUE(jar);
    // Its directory, ZIP64 blocks and all, is whole: the start would run it.
    EXPECT_EQ(jar->problem(), "");
    for (const std::string& archive : {std::string("an archive the game opened"), "the JAR file " + path}) {
      testing::internal::CaptureStderr();
      std::optional<std::vector<uint8_t>> got[2];
      for (auto& g : got) {
        std::vector<uint8_t> out;
        StreamData s;
        if (archive == "the JAR file " + path ? jar->read(c.name, out)
                                              : jar_inflate_entry(c.archive->data(), c.archive->size(), c.name, s))
          g = archive == "the JAR file " + path ? out : s.bytes;
      }
      const std::string err = testing::internal::GetCapturedStderr();
      for (const auto& g : got) {
        if (c.size) {
          ASSERT_TRUE(g.has_value());
          if (*c.size != 0) {
            EXPECT_EQ(g->size(), *c.size);
          } else {
            EXPECT_LT(g->size(), text.size());
          }
          if (c.size == text.size()) {
            EXPECT_EQ(*g, text);
          }
        } else {
          EXPECT_FALSE(g.has_value());
        }
      }
      if (c.why.empty()) {
        EXPECT_EQ(err, "");
      } else {
        const std::string head = std::string("The entry ") + c.name + " of " + archive + " " + c.why;
        EXPECT_EQ(err.rfind(head, 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "said once: " << err;
      }
    }
  }
}

// An entry whose packed data come out as a whole stream yet not as its
// headers give it (fewer or more bytes, another CRC-32) is damaged: the game
// gets the bytes as they came, and the entry is said once, with the archive,
// the entry and why. unzip tests each fixture as damaged as it claims.
TEST(JarLookup, DamagedEntriesAreSaidOnceAndTheGameGetsTheirBytesAsTheyCame) {
  std::string text;
  for (int i = 0; text.size() < 3600; ++i) text += "message " + std::to_string(i) + " of the system table\n";
  text.resize(3600);
  const std::vector<uint8_t> data = bytes_of(text);
  const uint32_t crc = static_cast<uint32_t>(::crc32(0L, data.data(), static_cast<uInt>(data.size())));
  const std::vector<uint8_t> shorter(data.begin(), data.begin() + 3501);
  std::vector<uint8_t> longer = data;
  longer.insert(longer.end(), data.begin(), data.begin() + 100);
  auto hex = [](uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%08x", v);
    return std::string(s);
  };
  auto entry = [&](const std::string& name, uint16_t method, bool descriptor, std::optional<uint32_t> given) {
    ZipEntry e = zip_entry(name, data, method);
    e.descriptor = descriptor;
    e.crc = given;
    return e;
  };
  // Packed data that inflate to `out`, under headers giving the whole text.
  auto packed_as = [&](const std::string& name, const std::vector<uint8_t>& out) {
    ZipEntry e = raw_entry(name, fixtures::raw_deflate(out), 8, 3600);
    e.crc = crc;
    return e;
  };
  const std::string bad_crc = "is damaged: its CRC-32 is " + hex(crc) + " where its headers give " + hex(crc ^ 0x80);

  struct Case {
    const char* what;
    ZipEntry entry;
    bool sizes_in_local_header;  // behind a descriptor, yet the local header gives the sizes (its CRC left 0)
    std::vector<uint8_t> gets;
    std::string why;  // empty: whole, nothing said
    size_t cut_to = 0;  // the archive's bytes kept (unzip tests it whole); 0: all
  };
  // An entry alone behind a descriptor: its data end here, and its
  // descriptor 16 bytes on, where the directory begins.
  auto data_end = [&](const char* name) { return 30 + std::strlen(name) + fixtures::raw_deflate(data).size(); };
  const Case cases[] = {
      {"whole, deflated", entry("whole.dat", 8, false, std::nullopt), false, data, ""},
      {"whole, stored", entry("whole_stored.dat", 0, false, std::nullopt), false, data, ""},
      {"whole, behind a descriptor", entry("whole_described.dat", 8, true, std::nullopt), false, data, ""},
      {"whole, the CRC in the descriptor only", entry("whole_local.dat", 8, true, std::nullopt), true, data, ""},
      {"inflates short", packed_as("short.dat", shorter), false, shorter,
       "is damaged: its data inflate to 3501 of the 3600 bytes its headers give"},
      {"inflates long", packed_as("long.dat", longer), false, longer,
       "is damaged: its data inflate to 3700 bytes, more than the 3600 its headers give"},
      {"bad CRC, deflated", entry("crc.dat", 8, false, crc ^ 0x80), false, data, bad_crc},
      {"bad CRC, stored", entry("crc_stored.dat", 0, false, crc ^ 0x80), false, data, bad_crc},
      {"bad CRC behind a descriptor", entry("crc_described.dat", 8, true, crc ^ 0x80), false, data, bad_crc},
      {"bad CRC in the descriptor only", entry("crc_local.dat", 8, true, crc ^ 0x80), true, data, bad_crc},
      {"bad CRC in the descriptor, the directory cut away", entry("crc_cut.dat", 8, true, crc ^ 0x80), true, data,
       bad_crc, data_end("crc_cut.dat") + 16},
      {"the CRC in the descriptor only, cut away with it", entry("cut.dat", 8, true, crc ^ 0x80), true, data, "",
       data_end("cut.dat")},
  };
  const bool have_unzip = platform::path_exists("/usr/bin/unzip");
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipWriter w;
    w.add(c.entry);
    std::vector<uint8_t> z = w.finish();
    if (c.sizes_in_local_header) {
      put32(z, 18, static_cast<uint32_t>(fixtures::raw_deflate(data).size()));
      put32(z, 22, static_cast<uint32_t>(data.size()));
    }
    const std::string path = dir.file("a" + std::to_string(n++) + ".jar");
    ASSERT_TRUE(platform::write_file_atomic(path, z, false));
    if (have_unzip) {
      std::vector<uint8_t> tested;
      const bool passed = run_capture("unzip -t " + quote(path) + " 2>&1", tested);
      // (The entry cut away with its descriptor carries a wrong CRC-32 there.)
      EXPECT_EQ(passed, c.why.empty() && c.cut_to == 0) << std::string(tested.begin(), tested.end());
    }
    if (c.cut_to != 0) {
      z.resize(c.cut_to);
      ASSERT_TRUE(platform::write_file_atomic(path, z, false));
    }
    const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
    ASSERT_TRUE(jar);
    if (c.cut_to == 0) {
      EXPECT_EQ(jar->problem(), "");
    }
    for (const std::string& archive : {std::string("an archive the game opened"), "the JAR file " + path}) {
      testing::internal::CaptureStderr();
      for (int read = 0; read < 2; ++read) {
        std::vector<uint8_t> out;
        StreamData s;
        if (archive == "the JAR file " + path) {
          ASSERT_TRUE(jar->read(c.entry.name, out));
        } else {
          ASSERT_TRUE(jar_inflate_entry(z.data(), z.size(), c.entry.name, s));
          out = s.bytes;
        }
        EXPECT_EQ(out, c.gets);
      }
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err, c.why.empty() ? "" : "The entry " + c.entry.name + " of " + archive + " " + c.why + "\n");
    }
  }
}

// A local header that gives an entry other sizes than the directory does is
// said once, with the archive, the entry and both sizes: the entry is read as
// the directory gives it, and so is every entry after it (the walk steps by
// the directory's size, never into the entry's data or past the next
// header). unzip reads the others alike. With the directory gone there is
// nothing to hold the header against, and it is followed.
TEST(JarLookup, ALocalHeaderAtOddsWithItsDirectoryIsSaidOnceAndNothingElseIsMisread) {
  const std::vector<uint8_t> text = noise(9000, 21);
  std::vector<uint8_t> table;
  for (int i = 0; i < 800; ++i) table.push_back(static_cast<uint8_t>(i % 7));
  const uint64_t packed = fixtures::raw_deflate(table).size();
  struct Case {
    const char* what;
    uint16_t method;
    bool descriptor;
    bool zip64;
    std::optional<uint64_t> local_c, local_u;  // what the liar's local header gives
    std::string why;                           // after "The entry <name> of <archive> "
    bool unzip_reads = true;                   // unzip gives up on the whole archive otherwise
    bool liar_first = false;                   // the liar opens the archive, at byte 0
  };
  const std::string read_so = ": it is read as its directory gives it";
  const std::string p = std::to_string(packed);
  const Case cases[] = {
      {"packed size halved", 8, false, false, packed / 2, std::nullopt,
       "is damaged: its local header gives " + std::to_string(packed / 2) + " packed bytes where its directory gives " +
           p + read_so},
      {"packed size one more", 8, false, false, packed + 1, std::nullopt,
       "is damaged: its local header gives " + std::to_string(packed + 1) + " packed bytes where its directory gives " +
           p + read_so},
      {"packed size past the next header", 8, false, false, packed + 200, std::nullopt,
       "is damaged: its local header gives " + std::to_string(packed + 200) +
           " packed bytes where its directory gives " + p + read_so},
      {"packed size zero without a descriptor", 8, false, false, 0, std::nullopt,
       "is damaged: its local header gives 0 packed bytes where its directory gives " + p + read_so},
      {"unpacked size halved", 8, false, false, std::nullopt, 400,
       "is damaged: its local header gives 400 unpacked bytes where its directory gives 800" + read_so},
      {"both sizes other", 8, false, false, packed - 1, 801,
       "is damaged: its local header gives " + std::to_string(packed - 1) + " packed and 801 unpacked bytes where "
           "its directory gives " + p + " and 800" + read_so},
      {"stored, packed size halved", 0, false, false, 400, std::nullopt,
       "is damaged: its local header gives 400 packed bytes where its directory gives 800" + read_so},
      {"behind a descriptor, a size given and short", 8, true, false, packed / 2, std::nullopt,
       "is damaged: its local header gives " + std::to_string(packed / 2) + " packed bytes where its directory gives " +
           p + read_so},
      {"ZIP64, 4 GiB more packed", 0, false, true, 800 + (uint64_t{1} << 32), std::nullopt,
       "is damaged: its local header gives 4294968096 packed bytes where its directory gives 800" + read_so, false},
      {"packed size halved, the archive's first entry", 8, false, false, packed / 2, std::nullopt,
       "is damaged: its local header gives " + std::to_string(packed / 2) + " packed bytes where its directory gives " +
           p + read_so,
       true, true},
      // Zeros behind a descriptor give no size: nothing to say.
      {"behind a descriptor, zeros", 8, true, false, std::nullopt, std::nullopt, ""},
      {"sizes as the directory's", 8, false, false, packed, 800, ""},
  };
  const bool have_unzip = platform::path_exists("/usr/bin/unzip");
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Names of the case's own: each entry is said once a run.
    const std::string tag = std::to_string(n++);
    const std::string liar = "data/liar" + tag + ".dat";
    ZipWriter w;
    ZipEntry e = zip_entry(liar, table, c.method);
    e.descriptor = c.descriptor;
    e.zip64 = c.zip64;
    e.local_compressed_size = c.local_c;
    e.local_uncompressed_size = c.local_u;
    if (c.liar_first) w.add(e);
    w.add(zip_entry("data/first" + tag + ".dat", text, 8));
    if (!c.liar_first) w.add(e);
    w.add(zip_entry("data/next" + tag + ".dat", bytes_of("the entry after it"), 0));
    w.add(zip_entry("data/last" + tag + ".dat", text, 8));
    const std::vector<uint8_t> z = w.finish();
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
        {"data/first" + tag + ".dat", text},
        {liar, table},
        {"data/next" + tag + ".dat", bytes_of("the entry after it")},
        {"data/last" + tag + ".dat", text}};
    const std::string path = dir.file("liar" + tag + ".jar");
    ASSERT_TRUE(platform::write_file_atomic(path, z, false));
    if (have_unzip && c.unzip_reads) {
      // unzip passes every entry the header does not touch, with the same bytes.
      std::vector<uint8_t> tested;
      run_capture("unzip -t " + quote(path) + " 2>&1", tested);
      for (const std::string& line : lines(tested)) {
        const size_t at = line.find("testing: ");
        if (at == std::string::npos) continue;
        const std::string name = line.substr(at + 9, line.find(' ', at + 9) - at - 9);
        if (name != liar) {
          EXPECT_EQ(line.substr(line.size() - 2), "OK") << line;
        }
      }
      for (const auto& [name, bytes] : entries) {
        if (name != liar) {
          EXPECT_EQ(unzip_entry(path, name), bytes) << name;
        }
      }
    }
    // From the file: said at its opening, whatever the game reads; each
    // entry read twice.
    testing::internal::CaptureStderr();
    const std::shared_ptr<JarArchive> jar = JarArchive::open(path);
    ASSERT_TRUE(jar);
    EXPECT_EQ(jar->problem(), "");
    for (int read = 0; read < 2; ++read)
      for (const auto& [name, bytes] : entries) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(jar->read(name, out)) << name;
        EXPECT_EQ(out, bytes) << name;
      }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.why.empty() ? "" : "The entry " + liar + " of the JAR file " + path + " " + c.why + "\n");
    // In memory: said when the entry is looked up.
    testing::internal::CaptureStderr();
    for (int read = 0; read < 2; ++read)
      for (const auto& [name, bytes] : entries) EXPECT_EQ(lookup(z, name), std::optional(bytes)) << name;
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.why.empty() ? "" : "The entry " + liar + " of an archive the game opened " + c.why + "\n");
  }

  // The ZIP64 liar with the directory cut away: its 64-bit size is followed,
  // and runs past the end.
  ZipEntry huge = zip_entry("huge", bytes_of("data"), 0);
  huge.zip64 = true;
  huge.local_compressed_size = 4 + (uint64_t{1} << 32);
  ZipWriter w;
  w.add(huge);
  std::vector<uint8_t> z = w.finish();
  z.resize(30 + 4 + 20 + 4);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(lookup(z, "huge").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "The entry huge of an archive the game opened is not read: its data run past the end of the file; the "
            "game goes without it\n");
}
