#include "basin_files.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "drainage/arrange.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal_bench {

namespace {

constexpr double kXOrigin = 500000.0;
constexpr double kYOrigin = 4000000.0;

// A file written through one buffer in large chunks.
class TextFile {
 public:
  explicit TextFile(const std::filesystem::path& path)
      : path_(path.string()), file_(std::fopen(path_.c_str(), "wb"), &std::fclose) {
    if (!file_) throw std::runtime_error("cannot create " + path_);
    buffer_.reserve(kChunk + 4096);
  }
  ~TextFile() = default;

  void text(std::string_view t) {
    buffer_.append(t);
    spill();
  }
  void integer(std::int64_t v) {
    char field[24];
    const auto r = std::to_chars(field, field + sizeof field, v);
    buffer_.append(field, r.ptr);
  }
  void real(float v, int decimals) {
    char field[48];
    const auto r = std::to_chars(field, field + sizeof field, v, std::chars_format::fixed, decimals);
    buffer_.append(field, r.ptr);
  }
  void put(char c) { buffer_ += c; }
  void end_line() {
    buffer_ += '\n';
    spill();
  }
  std::uint64_t close() {
    flush();
    if (std::fclose(file_.release()) != 0) throw std::runtime_error("cannot write " + path_);
    return written_;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  void spill() {
    if (buffer_.size() >= kChunk) flush();
  }
  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size())
      throw std::runtime_error("cannot write " + path_);
    written_ += buffer_.size();
    buffer_.clear();
  }

  std::string path_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
  std::string buffer_;
  std::uint64_t written_ = 0;
};

// An elevation as the map file gives it: one decimal, read back to float as a
// reader of the file would, so that the ranking made here is the run's.
float as_written(float z) {
  char field[48];
  const auto w = std::to_chars(field, field + sizeof field, z, std::chars_format::fixed, 1);
  float back = 0.0f;
  std::from_chars(field, w.ptr, back);
  return back;
}

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// The land-cover classes in the order the map lists them: the wetland, water
// and impervious classes last, as the class adjustments expect.
constexpr std::array<std::string_view, 8> kClassNames{"forest", "crops", "grass", "shrubs",
                                                      "barren", "wetland", "water", "impervious"};

// Whole percentages of the 8 classes for a cell inside the frame: lake cells
// are all water; other cells share 100 among the classes, mostly forest and
// crops, with a pattern that varies from cell to cell.
std::array<int, 8> class_shares(bool lake, std::uint64_t h) {
  if (lake) return {0, 0, 0, 0, 0, 0, 100, 0};
  std::array<int, 8> p{};
  p[7] = static_cast<int>(h % 6);          // impervious 0..5
  p[6] = static_cast<int>((h >> 8) % 3);   // water 0..2
  p[5] = static_cast<int>((h >> 16) % 8);  // wetland 0..7
  p[4] = static_cast<int>((h >> 24) % 4);
  p[3] = static_cast<int>((h >> 32) % 10);
  p[2] = static_cast<int>((h >> 40) % 15);
  int rest = 100;
  for (int c = 2; c < 8; ++c) rest -= p[static_cast<std::size_t>(c)];
  p[1] = static_cast<int>((h >> 48) % static_cast<std::uint64_t>(rest + 1));
  p[0] = rest - p[1];
  return p;
}

void header(TextFile& f, const zal::Store& s, int classes) {
  f.text("#########################################################################\n"
         ":FileType map  ASCII  EnSim 1.0\n"
         "#\n"
         "# Synthetic basin for the run benchmark\n"
         "#\n"
         ":Projection         UTM\n"
         ":Ellipsoid          GRS80\n"
         ":Zone               17\n"
         "#\n"
         ":xOrigin            500000.0\n"
         ":yOrigin            4000000.0\n"
         "#\n"
         ":xCount             ");
  f.integer(s.xcount);
  f.text("\n:yCount             ");
  f.integer(s.ycount);
  f.text("\n:xDelta             ");
  f.real(s.al, 1);
  f.text("\n:yDelta             ");
  f.real(s.al, 1);
  f.text("\n#\n"
         ":contourInterval    10.0\n"
         ":imperviousArea     50.0\n"
         ":classCount         ");
  f.integer(classes);
  f.text("\n:elevConversion     1.0\n"
         "#\n"
         ":endHeader\n");
}

// One block: its title, then the rows from north to south, `value(i, j)`
// appending each value.
template <class Value>
void block(TextFile& f, const zal::Store& s, std::string_view title, Value value) {
  f.text(title);
  f.end_line();
  for (int i = s.ycount; i >= 1; --i) {
    for (int j = 1; j <= s.xcount; ++j) {
      if (j > 1) f.put(' ');
      value(i, j);
    }
    f.end_line();
  }
}

// The header of an r2s raster on the basin's cells with its origin shifted by
// `shift` cells, in the line positions the non-contributing-area reader takes
// its values from (projection on line 13, origins on 17 and 18, counts on 20
// and 21, deltas on 22 and 23).
void r2s_header(TextFile& f, const zal::Store& s, double shift, std::string_view attribute) {
  char origin[64];
  f.text("########################################\n"
         ":FileType r2s  ASCII  EnSim 1.0\n"
         "#\n"
         "# DataType               2D Rect Cell\n"
         "#\n"
         ":Application             EnSimHydrologic\n"
         ":Version                 2.1.23\n"
         ":WrittenBy          BENCH\n"
         ":CreationDate       2026-01-01  00:00\n"
         "#\n"
         "#---------------------------------------\n"
         "#\n"
         ":Projection         UTM\n"
         ":Ellipsoid          GRS80\n"
         ":Zone                             17\n"
         "#\n");
  std::snprintf(origin, sizeof origin, ":xOrigin            %12.1f\n", kXOrigin + shift * s.al);
  f.text(origin);
  std::snprintf(origin, sizeof origin, ":yOrigin            %12.1f\n", kYOrigin + shift * s.al);
  f.text(origin);
  f.text(":AttributeName      ");
  f.text(attribute);
  f.text("\n:xCount             ");
  f.integer(s.xcount);
  f.text("\n:yCount             ");
  f.integer(s.ycount);
  f.text("\n:xDelta             ");
  f.real(s.al, 1);
  f.text("\n:yDelta             ");
  f.real(s.al, 1);
  f.text("\n#\n:EndHeader\n");
}

void key(TextFile& f, std::string_view k, std::size_t width) {
  std::string field(k);
  field.resize(width, ' ');
  f.text(field);
}

void int_field(TextFile& f, std::int64_t v, int width) {
  char field[32];
  std::snprintf(field, sizeof field, "%*lld", width, static_cast<long long>(v));
  f.text(field);
}

// The keyword parameter file, written from a template: a line "C key
// forest crops wetland water impervious" gives a per-class row, each of the
// map's 8 classes taking the value of the class it is most like; a line
// "R key lowland upland" gives a per-river-class row for river classes 1 to
// 3 (the first two lowland); "C ClassName" and "R RiverClassName" give the
// names; any other line is copied as it stands.
constexpr std::string_view kParameterTemplate = R"(# Parameter file of the synthetic basin
:FileType,ensim_par_csv_file
:Version,10.1
:GlobalParameters
:iopt,0
:itype,1
:itrace,0
:a1,-999.0
:a2,1.0
:a3,-1.0
:a4,0.0
:a5,0.985
:a6,900.0
:a7,0.9
:a8,0.0
:a9,0.5
:a10,1.5
:a11,0.5
:a12,0.0001
:fmadjust,0.0
:fmalow,0.0
:fmahigh,0.0
:gladjust,0.0
:rlapse,0.0
:tlapse,0.0065
:elvref,250.0
:rainsnowtemp,0.0
:radiusinflce,20.0
:smoothdist,5.0
:flgevp2,2.0
:albe,0.11
:tempa2,50.0
:tempa3,0.00005
:tton,0.0
:lat,45.0
:chnl(1),1.0
:chnl(2),1.1
:chnl(3),1.2
:chnl(4),1.3
:chnl(5),1.4
:EndGlobalParameters
:RoutingParameters
:RiverClasses,3
R RiverClassName
R flz 1.0E-06 -0.2
R pwr 2.5 3.0
R r1n 0.040 0.050
R r2n 0.030 0.035
R mndr 1.2 1.1
R aa2 1.1 0.5
R aa3 0.043 0.050
R aa4 1.0 1.0
R theta 0.5 0.4
R widep 20.0 30.0
R kcond 0.1 0.2
R pool 0.0 0.0
R rlake 0.0 0.0
:EndRoutingParameters
:HydrologicalParameters
:LandCoverClasses,8
C ClassName
C ds 1.0 2.0 3.0 0.0 1.0
C dsfs 1.5 2.5 3.5 0.0 1.5
C rec 0.5 0.4 0.3 0.0 0.0
C ak 36.0 3.6 0.36 -1.0 3.6
C akfs 0.36 36.0 3.6 -1.0 36.0
C retn 50.0 40.0 30.0 0.0 0.0
C ak2 0.1 0.2 0.3 0.0 0.0
C ak2fs 0.1 0.2 0.3 0.0 1.0
C r3 10.0 11.0 12.0 13.0 14.0
C r3fs 20.0 21.0 22.0 23.0 24.0
C r4 30.0 31.0 32.0 33.0 34.0
C fpet 3.0 2.0 1.0 1.0 1.0
C ftall 0.8 1.0 1.0 1.0 1.0
C flint 1.0 1.0 1.0 1.0 1.0
C fcap 0.2 0.2 0.2 0.2 0.2
C ffcap 0.1 0.1 0.1 0.0 0.1
C spore 0.3 0.3 0.3 0.3 0.3
C fratio 1.0 2.0 1.0 1.0 1.0
:EndHydrologicalParameters
:SnowParameters
C fm 0.1 0.2 0.1 0.1 0.1
C base -2.0 0.0 0.0 0.0 0.0
C fmn 0.0 0.0 0.0 0.0 0.0
C uadj 0.0 0.0 0.0 0.0 0.0
C tipm 0.1 0.1 0.1 0.1 0.1
C rho 0.333 0.333 0.333 0.333 0.333
C whcl 0.035 0.035 0.035 0.035 0.035
C alb 0.11 0.11 0.11 0.11 0.11
C sublim_rate 2.4 2.4 2.4 0.0 0.0
C idump 1 2 3 4 5
C snocap 250.0 250.0 250.0 0.0 250.0
C nsdc 1 1 1 1 1
C sdcsca 1.0 1.0 1.0 1.0 1.0
C sdcd 100.0 50.0 100.0 1.0 100.0
:EndSnowParameters
:InterceptionCapacityTable
C IntCap_Jan 1.0 0.0 1.0 0.5 0.0
C IntCap_Feb 2.0 0.0 1.0 0.5 0.0
C IntCap_Mar 3.0 0.0 1.0 0.5 0.0
C IntCap_Apr 4.0 0.0 1.0 0.5 0.0
C IntCap_May 5.0 0.0 1.0 0.5 0.0
C IntCap_Jun 6.0 0.0 2.0 0.5 0.0
C IntCap_Jul 7.0 0.0 2.0 0.5 0.0
C IntCap_Aug 8.0 0.0 2.0 0.5 0.0
C IntCap_Sep 9.0 0.0 2.0 0.5 0.0
C IntCap_Oct 10.0 0.0 1.0 0.5 0.0
C IntCap_Nov 11.0 0.0 1.0 0.5 0.0
C IntCap_Dec 12.0 0.0 1.0 0.5 0.0
:EndInterceptionCapacityTable
:MonthlyEvapotranspirationTable
C Montly_ET_Jan 0.5 0.6 0.7 0.8 0.0
C Montly_ET_Jul 5.0 6.0 7.0 8.0 0.0
:EndMonthlyEvapotranspirationTable
:OptimizationSwitches
:numa,0
:nper,1
:kc,5
:maxn,2000
:ddsflg,0
:errflg,1
:EndOptimizationSwitches
)";

// For each of the map's classes (kClassNames), the template column it takes:
// forest, crops, wetland, water or impervious.
constexpr std::array<std::size_t, 8> kTemplateColumn{0, 1, 1, 0, 1, 2, 3, 4};
constexpr std::array<std::string_view, 3> kRiverNames{"lowland", "midland", "upland"};
constexpr std::array<std::size_t, 3> kRiverColumn{0, 0, 1};

// The words of a template line after its first.
std::vector<std::string_view> words_after_first(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = line.find(' '); at != std::string_view::npos;) {
    const std::size_t next = line.find(' ', at + 1);
    words.push_back(line.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    at = next;
  }
  return words;
}

template <std::size_t N>
void parameter_row(TextFile& f, std::string_view key, const std::vector<std::string_view>& values,
                   const std::array<std::size_t, N>& column, const std::array<std::string_view, N>& names) {
  f.put(':');
  f.text(key);
  for (std::size_t k = 0; k < N; ++k) {
    f.put(',');
    f.text(values.empty() ? names[k] : values[column[k]]);
  }
  f.put(',');
  f.end_line();
}

void parameter_file(TextFile& f) {
  for (std::string_view rest = kParameterTemplate; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    const std::vector<std::string_view> words = words_after_first(line);
    const std::vector<std::string_view> values(words.begin() + (words.empty() ? 0 : 1), words.end());
    if (line.starts_with("C ")) {
      parameter_row(f, words[0], values, kTemplateColumn, kClassNames);
    } else if (line.starts_with("R ")) {
      parameter_row(f, words[0], values, kRiverColumn, kRiverNames);
    } else {
      f.text(line);
      f.end_line();
    }
  }
}

}  // namespace

BasinFiles write_basin_files(const std::filesystem::path& folder, const BasinShape& shape) {
  zal::Store s;
  const SyntheticBasin basin = fill_synthetic_basin(s, shape);
  for (int i = 1; i <= s.ycount; ++i)
    for (int j = 1; j <= s.xcount; ++j) s.elv_2d(i, j) = as_written(s.elv_2d(i, j));

  // The ranking the run will make: by elevation, with basin area where the
  // map gives a fraction above 0.
  std::istringstream no_input;
  std::ostringstream chatter;
  recio::Console quiet(no_input, chatter);
  zal::arrange(s, quiet);

  BasinFiles result;
  result.ranked_cells = s.na;
  float total = 0.0f;
  for (std::int32_t n = 1; n <= s.naa; ++n)
    total = std::max(total, s.da_2d(s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n))));
  float best = 1.0e30f;
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    const float da = s.da_2d(s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n)));
    if (std::fabs(da - 0.6f * total) < best) {
      best = std::fabs(da - 0.6f * total);
      result.outlet_rank = n;
    }
  }

  const int b = shape.border;
  const auto in_frame = [&](int i, int j) { return i > b && i <= s.ycount - b && j > b && j <= s.xcount - b; };
  const auto cell_hash = [&](int i, int j) {
    return mix((std::uint64_t{shape.seed} << 40) ^ s.elv_2d.index(i, j));
  };

  {
    TextFile f(folder / "basin.map");
    header(f, s, static_cast<int>(kClassNames.size()));
    block(f, s, "elevations", [&](int i, int j) {
      const float z = s.elv_2d(i, j);
      if (z > 0.0f) f.real(z, 1);
      else f.put('0');
    });
    block(f, s, "fraction of the cell in the basin (%)",
          [&](int i, int j) { f.integer(s.frac_2d(i, j) > 0.0f ? 100 : 0); });
    block(f, s, "drainage directions", [&](int i, int j) { f.integer(s.s_2d(i, j)); });
    // River classes 1 to 3 by distance from the outlet, on every cell of the
    // frame (the receiving cell included); none on the border.
    block(f, s, "river classes", [&](int i, int j) {
      f.integer(in_frame(i, j) ? 1 + 3 * (i - b - 1) / (s.ycount - 2 * b) : 0);
    });
    block(f, s, "contour counts",
          [&](int i, int j) { f.integer(in_frame(i, j) ? 1 + static_cast<int>(cell_hash(i, j) % 4) : 0); });
    block(f, s, "channel counts",
          [&](int i, int j) { f.integer(in_frame(i, j) ? 1 + static_cast<int>((cell_hash(i, j) >> 8) % 3) : 0); });
    block(f, s, "reach numbers", [&](int i, int j) { f.integer(s.ireach_2d(i, j)); });
    for (std::size_t c = 0; c < kClassNames.size(); ++c)
      block(f, s, kClassNames[c], [&](int i, int j) {
        if (!in_frame(i, j)) {
          f.put('0');
          return;
        }
        f.integer(class_shares(s.ireach_2d(i, j) > 0, cell_hash(i, j) >> 4)[c]);
      });
    // Bankfull values from the drainage area in square kilometres.
    block(f, s, "bankfull", [&](int i, int j) {
      const float da = s.da_2d(i, j);
      if (da > 0.0f) f.real(0.5f + std::sqrt(da), 2);
      else f.put('0');
    });
    result.input_bytes += f.close();
  }

  {
    // Pixel k's north-east corner, where its count goes, lies mid-way in cell k.
    TextFile f(folder / "nca.r2s");
    r2s_header(f, s, -0.5, "nca");
    for (int i = 1; i <= s.ycount; ++i) {
      for (int j = 1; j <= s.xcount; ++j) {
        if (j > 1) f.put(' ');
        f.put(in_frame(i, j) && (cell_hash(i, j) >> 20) % 10 == 0 ? '0' : '1');
      }
      f.end_line();
    }
    result.input_bytes += f.close();
  }

  {
    // On the basin's cells: pixel k is cell k.
    TextFile f(folder / "dem.r2s");
    r2s_header(f, s, 0.0, "elevation");
    for (int i = 1; i <= s.ycount; ++i) {
      for (int j = 1; j <= s.xcount; ++j) {
        if (j > 1) f.put(' ');
        const float z = s.elv_2d(i, j);
        if (z > 0.0f) f.real(z + 0.01f * static_cast<float>((cell_hash(i, j) >> 28) % 50), 2);
        else f.text("-9999");
      }
      f.end_line();
    }
    result.input_bytes += f.close();
  }

  {
    TextFile f(folder / "basin.csv");
    parameter_file(f);
    result.input_bytes += f.close();
  }

  {
    TextFile f(folder / "zal_responses.txt");
    key(f, "version_#", 26), int_field(f, 4, 5), f.end_line();
    key(f, "map_file_name", 30), f.text("basin.map"), f.end_line();
    key(f, "par_file_name", 30), f.text("basin.csv"), f.end_line();
    key(f, "initial", 30), f.text("BENCH"), f.end_line();
    // A rank of 8 digits would fill its 8 columns and run into the count:
    // the record is read in free format, so it gets a blank of its own.
    key(f, "no_outlets_&_locations", 23), int_field(f, 1, 8);
    if (result.outlet_rank >= 10000000) f.put(' ');
    int_field(f, result.outlet_rank, 8), f.end_line();
    key(f, "no_inlets_&_locations", 23), int_field(f, 0, 8), f.end_line();
    key(f, "wetland_split_%", 30), f.text("   0.0000000"), f.end_line();
    key(f, "split_type_1~2", 30), f.text("2"), f.end_line();
    key(f, "min_allowed_slope", 30), f.text("   0.0001000"), f.end_line();
    key(f, "adjust_frac_y|n", 30), f.text("y"), f.end_line();
    key(f, "nca_choice_1|2", 26), int_field(f, 1, 5), f.end_line();
    key(f, "%_to_use(choice_1)", 30), f.text("  50.0000000"), f.end_line();
    key(f, "nca_classes(1-3)(choice_2)", 26), int_field(f, 0, 5), f.end_line();
    key(f, "create_max|mean.r2c_y~n", 30), f.text("y"), f.end_line();
    result.input_bytes += f.close();
  }
  (void)basin;
  return result;
}

}  // namespace zal_bench
