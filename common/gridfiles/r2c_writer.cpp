/*
 * Writes a grid to a text file over several calls that share grid_header, outarray and the channel
 * left open on `unit`. A call with frame and class both 0 opens the file and writes the header;
 * later calls format outarray as one block, and the call that reaches both totals closes the file.
 * The header call must therefore come first, and the caller refills outarray between blocks. Text
 * is gathered in a string and handed to the channel in large pieces.
 */
#include "gridfiles/r2c_writer.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "io/clock.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

constexpr int kRunLog = 51;

// A text line of the header, left-justified in 40 columns.
std::string line40(std::string_view text) { return std::string(Text40(text).view()); }

// The row layout for each no_signif_digits; any other value gives E12.6.
const Layout& row_layout(int no_signif_digits) {
  // The table is static, so the layouts are built once and not for each block. The index is
  // no_signif_digits: 0 to 6 give that many decimals, and from 7 on the number is just a position,
  // so 9 gives F6.2 and 12 gives F8.2. The width limits the values: F5.2 has two columns before
  // the point, enough for 99.99 but not for 123.45.
  static const Layout layouts[] = {
      Layout("(9999(1X,F5.0))"), Layout("(9999(1X,F5.1))"),  Layout("(9999(1X,F5.2))"),
      Layout("(9999(1X,F6.3))"), Layout("(9999(1X,F7.4))"),  Layout("(9999(1X,F8.5))"),
      Layout("(9999(1X,F9.6))"), Layout("(9999(1X,E12.6))"), Layout("(9999(1X,E10.3))"),
      Layout("(9999(1X,F6.2))"), Layout("(9999(1X,F10.0))"), Layout("(9999(1X,F8.3))"),
      Layout("(9999(1X,F8.2))"),
  };
  constexpr int kLast = static_cast<int>(std::size(layouts)) - 1;
  // With 13 layouts kLast is 12, so both -1 and 13 fall back to entry 7 and cannot index outside
  // the table.
  if (no_signif_digits < 0 || no_signif_digits > kLast) return layouts[7];
  return layouts[no_signif_digits];
}

void open_file(Store& s, recio::Console& con, recio::Channels& ch, int unit, int file_slot) {
  const FileName& name = s.fln_at(file_slot);
  // A failed open ends the run here, so write_header can count on an open unit. The console gets
  // the error number and likely causes first, then the stop message names the file.
  if (!ch.open_write(unit, name.str())) {
    const int ios = ch.open_error();
    con.say();
    con.say(std::string("Unable to open file") + std::string(name.view().substr(0, 40)));
    con.say(FreeLine() << "ios = " << static_cast<std::int32_t>(ios));
    con.say("Possible cause(s):");
    con.say("file in use by another application");
    con.say("or target directory does not exist");
    con.say("or New event files req`d for the new");
    con.say("wind and temp. difference files");
    recio::stop_because(ch.unopened("r2c file " + name.str() + " could not be opened for writing"),
                        "in write_r2c @ L83");
  }
  if (s.iopt >= 1) {
    con.say();
    con.say(FreeLine() << "In write_r2c opened unit=" << static_cast<std::int32_t>(unit) << " filename="
                       << name.view().substr(0, 50));
  }
}

// Builds the whole header in `out` and writes it at the end in one piece. It also changes the
// store: attribute_count is 0 afterwards.
void write_header(Store& s, recio::Console& con, recio::Channels& ch, int unit, int no_frames, int no_classes) {
  GridHeader& h = s.grid_header;
  static const Layout text20_40("(A20,A40)"), text20_i16("(A20,I16)"), text20_a10("(A20,A10)"),
      text20_f16("(A20,F16.4)"), attribute("(A14,I5,A6,I5)"),
      sample("(A20,A10,2X,A10)"), comment("(A40,F16.7)");
  std::string out;
  auto put = [&out](const std::string& record) {
    out += record;
    out += '\n';
  };
  const std::string hash = line40("#");

  put(line40("########################################"));
  put(line40(":FileType r2c  ASCII  EnSim 1.0"));
  put(hash);
  put(line40("# DataType               2D Rect Cell"));
  put(hash);
  put(line40(":Application             QUILDARN"));
  put(line40(":Version                 2.1.23"));
  put(text20_40.format(":WrittenBy          ", h.written_by));
  put(text20_i16.format(":Weight used        ", h.weight));
  put(recio::creation_date_record());
  put(hash);
  put(line40("#---------------------------------------"));
  put(hash);
  put(text20_40.format(":Name               ", h.name));
  put(hash);
  put(text20_a10.format(":Projection         ", h.projection));
  // These lines depend on the projection's exact text: UTM gets an ellipsoid and a zone, LatLong
  // an ellipsoid alone, and CARTESIAN neither.
  if (h.projection == "LatLong" || h.projection == "UTM") put(text20_a10.format(":Ellipsoid          ", h.ellipsoid));
  if (h.projection == "UTM") put(text20_i16.format(":Zone               ", h.zone));
  put(hash);
  put(text20_f16.format(":xOrigin            ", h.xorigin));
  put(text20_f16.format(":yOrigin            ", h.yorigin));
  put(hash);
  put(text20_40.format(":SourceFile         ", h.source_file));
  put(hash);
  for (std::int32_t k = 1; k <= no_classes; ++k) put(attribute.format(":AttributeName", k, " Class", k));
  for (std::int32_t k = 1; k <= h.attribute_count; ++k) {
    put(text20_40.format(":AttributeName 1    ", h.attribute_name));
    put(text20_40.format(":AttributeUnits     ", h.attribute_units));
  }
  // The count serves one header. A caller that wants attribute lines in its next file must set it
  // again before that header call.
  h.attribute_count = 0;
  put(hash);
  put(text20_i16.format(":xCount             ", h.xcount));
  put(text20_i16.format(":yCount             ", h.ycount));
  put(text20_f16.format(":xDelta             ", h.xdelta));
  put(text20_f16.format(":yDelta             ", h.ydelta));
  // With several frames the dates stand in the ":Frame" lines that write_block puts before the
  // blocks, so the header has a sample time just for a file of one frame or none.
  if (no_frames <= 1) {
    put(hash);
    put(sample.format(":SampleTime         ", h.sample_date, h.sample_time));
  }
  put(hash);
  // A factor of exactly 0 counts as not set and leaves the line out.
  if (h.unit_conversion != 0.0f) put(text20_f16.format(":UnitConversion     ", h.unit_conversion));
  if (h.name == "Snow Water Equivalent") put(text20_f16.format(":InitHeatDeficit    ", h.init_heat_deficit));
  // The comment table holds at most hdrcomment.size() - 1 lines.
  const std::int32_t comments =
      std::min<std::int32_t>(h.comment_count, static_cast<std::int32_t>(s.hdrcomment.size()) - 1);
  if (comments > 0) {
    put(hash);
    for (std::int32_t k = 1; k <= comments; ++k) {
      // Comments are numbered from 1 and entry 0 of both tables is passed over, which is why the
      // limit is the size less one: a table of 11 entries gives at most 10 lines.
      const auto i = static_cast<std::size_t>(k);
      const std::string record = comment.format(s.hdrcomment[i], s.hdrcomment_value[i]);
      put(record);
      con.raw(record);
    }
  }
  put(hash);
  put(line40(":endHeader"));
  ch.write_raw(unit, out);
}

// ":Frame", the frame number twice, and its date; month and day without a
// leading blank, the hour in two columns.
std::string frame_line(const GridHeader& h, int frame_no) {
  // The layout is put together for each call because the widths of month and day depend on their
  // values. Frame 3 of 12 May 2020 at hour 7 ends in "2020/5/12  7:00:00.000" within quotes; the
  // second blank before the 7 comes from the two-column hour.
  std::string layout = "(A6,2I10,3X,'\"',I4,'/',";
  layout += h.frame_month <= 9 ? "I1" : "I2";
  layout += ",'/',";
  layout += h.frame_day <= 9 ? "I1" : "I2";
  layout += ",1X,I2,':00:00.000\"')";
  const std::int32_t n = frame_no < 0 ? -frame_no : frame_no;
  return Layout(layout).format(":Frame", n, n, h.frame_year, h.frame_month, h.frame_day, h.frame_hour);
}

void write_block(Store& s, recio::Channels& ch, int unit, int no_frames, int frame_no, int class_no,
                 int no_signif_digits) {
  const GridHeader& h = s.grid_header;
  std::string out;
  // The test on no_frames mirrors the one in write_header: a date goes either into the header or
  // into these lines.
  if (frame_no > 0 && class_no == 0 && no_frames > 1) {
    out += frame_line(h, frame_no);
    out += '\n';
  }
  if (frame_no > 0 || class_no > 0) {
    const Layout& layout = row_layout(no_signif_digits);
    // A negative xcount must become 0 before the conversion, since -1 as a size_t would be an
    // enormous row length. A negative ycount needs no such care: the loop below does not run.
    const auto cols = static_cast<std::size_t>(std::max(h.xcount, 0));
    for (int row = 1; row <= h.ycount; ++row) {
      layout.write_row(out, std::span<const float>(s.outarray.row_ptr(row), cols));
      // Offering the text to the channel after each row keeps a large grid from having to stand in
      // memory as one string; the write after the loop sends what remains.
      ch.write_when_full(unit, out);
    }
  }
  if (frame_no > 0 && class_no == 0) out += ":EndFrame\n";
  ch.write_raw(unit, out);
}

}  // namespace

void write_r2c(Store& s, recio::Console& con, recio::Channels& ch, int unit, int file_slot, int no_frames,
               int no_classes, int frame_no, int class_no, int no_signif_digits) {
  // Tested before the file is opened, so a call with both totals above 1 leaves no partly written
  // file behind.
  if (no_frames > 1 && no_classes > 1) {
    con.say("Programming error");
    con.say("no_frames > 1  and  no_classes > 1");
    con.say("This is not allowed");
    con.say();
    recio::stop_because("write_r2c was asked for " + std::to_string(no_frames) + " frames of " +
                            std::to_string(no_classes) + " classes; a file holds several frames or several classes, "
                            "not both",
                        "Program aborted due to programming error");
  }
  // The early return keeps the header call away from the closing test below, which totals of 0
  // would meet at once.
  if (frame_no == 0 && class_no == 0) {
    open_file(s, con, ch, unit, file_slot);
    write_header(s, con, ch, unit, no_frames, no_classes);
    return;
  }
  write_block(s, ch, unit, no_frames, frame_no, class_no, no_signif_digits);
  // Both numbers must have reached their totals. With 3 frames and 0 classes, frames 1 and 2
  // return here and frame 3 goes on to close; with 0 frames and 4 classes, class 4 does.
  if (frame_no < no_frames || class_no < no_classes) return;
  ch.close(unit);
  FreeLine closed;
  closed << "Closed unit " << static_cast<std::int32_t>(unit) << " Filename=  " << s.fln_at(file_slot).view().substr(0, 40)
         << "fr #";
  // The report counts frames when the file has them and classes otherwise.
  if (no_frames > 0)
    closed << static_cast<std::int32_t>(frame_no) << static_cast<std::int32_t>(no_frames);
  else
    closed << static_cast<std::int32_t>(class_no) << static_cast<std::int32_t>(no_classes);
  ch.write(kRunLog, closed.str());
  con.say(closed);
}

}  // namespace zal
