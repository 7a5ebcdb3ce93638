// The output-selection template: a short header, then one line per output item
// with its on/off flag, its running number and its name. The class items
// follow the class list of new_shd.r2c: ntype + nca_classcount + 1 classes.
#include "output_selection_template.hpp"

#include <array>
#include <string>

namespace zal {

namespace {

constexpr const char* kFileName = "wfo_spec.new";

// The records of the file. Built at their first use, not before the run
// starts: memory running out there is a stop like any other.
struct SelectionLayouts {
  // The fixed items 1..13, each with its flag in the layout.
  std::array<recio::Layout, 13> fixed_items{
      recio::Layout("('1',I4,' Temperature')"),
      recio::Layout("('0',I4,' Precipitation')"),
      recio::Layout("('1',I4,' Cumulative Precipitation ')"),
      recio::Layout("('0',I4,' Lower Zone Storage Class ')"),
      recio::Layout("('0',I4,' Ground Water Discharge m^3/s ')"),
      recio::Layout("('0',I4,' Grid Runoff')"),
      recio::Layout("('1',I4,' Grid Outflow')"),
      recio::Layout("('1',I4,' Weighted SWE')"),
      recio::Layout("('0',I4,' Wetland Depth')"),
      recio::Layout("('0',I4,' Channel Depth')"),
      recio::Layout("('0',I4,' Wetland Storage in m^3')"),
      recio::Layout("('0',I4,' Wetland Outflow in m^3/s')"),
      recio::Layout("('1',I4,' Cummullative ET')"),
  };

  // The fifteen class groups, in order; each writes one line per class.
  std::array<recio::Layout, 15> class_groups{
      recio::Layout("('0',I4,' Depression Storage Class ',I2)"),
      recio::Layout("('0',I4,' Depression Storage (Snow) Class ',I2)"),
      recio::Layout("('0',I4,' Snow Water Equivalent Class ',I2)"),
      recio::Layout("('0',I4,' Snow Covered Area Class ',I2)"),
      recio::Layout("('0',I4,' Upper Zone Storage Class ',I2)"),
      recio::Layout("('0',I4,' Upper Zone Storage (Snow) Class ',I2)"),
      recio::Layout("('0',I4,' Surface Flow m^3/s Class ',I2)"),
      recio::Layout("('0',I4,' Surface Flow (snow) m^3/s Class ',I2)"),
      recio::Layout("('0',I4,' Interflow m^3/s Class ',I2)"),
      recio::Layout("('0',I4,' Interflow (snow) m^3/s Class',I2)"),
      recio::Layout("('0',I4,' Recharge mm Class ',I2)"),
      recio::Layout("('0',I4,' Recharge mm (snow) Class ',I2)"),
      recio::Layout("('0',I4,' PET (average) mm Class ',I2)"),
      recio::Layout("('0',I4,' ET (cummulative) mm Class ',I2)"),
      recio::Layout("('0',I4,' Sublimation Cummulative) mm (snow) Class ',I2)"),
  };

  recio::Layout attribute_count{"(I5,' AttributeCount')"};
};

const SelectionLayouts& layouts() {
  static const SelectionLayouts built;
  return built;
}

}  // namespace

void write_output_selection_template(Run& run) {
  // dummy holds the last frame of the channel parameter grid: no step from
  // here on reads it.
  run.s.dummy.release();
  Console& con = run.con;
  const SelectionLayouts& layout = layouts();
  const std::int32_t classes = run.s.ntype + run.v.nca_classcount + 1;

  // Without the file the records go nowhere: no stray default file is made.
  const bool opened = run.ch.open_write(channel::short_lived, kFileName);
  if (!opened) {
    con.say(" unable to open a new wfo_spec.new file");
    con.say(" program not aborted but file not written");
    con.say();
    run.ch.tell_unopened(std::string(kFileName) + " could not be opened for writing");
  }

  std::string text = "  4.0 Version Number\n";
  layout.attribute_count.write(text, std::array<recio::Value, 1>{15 * (classes - 1) + 28});
  text += "   24 ReportingTimeStep Hours\n"
          "    0 Start Reporting Time for viewer (hr)\n"
          "    0 End Reporting Time for viewer (hr)\n";

  std::int32_t k = 0;
  for (const recio::Layout& item : layout.fixed_items) item.write(text, std::array<recio::Value, 1>{++k});

  con.say(recio::FreeLine() << run.v.nca_classcount);
  con.pause("kkkkkkk");

  for (const recio::Layout& group : layout.class_groups)
    for (std::int32_t i = 1; i <= classes; ++i) group.write(text, std::array<recio::Value, 2>{++k, i});

  if (opened) {
    run.ch.write_raw(channel::short_lived, text);
    run.ch.close(channel::short_lived);
    con.say("wfo_spec.new  written");
  }
}

}  // namespace zal
