/*
 * Turns each record of the parameter file into a typed read and holds back the report of a
 * failure. The value methods build a list of pointers to the caller's variables, hand it to the
 * list reader and pass the result to note, which keeps the text of the first failure; check,
 * called at the end of a section, stops the run if one is held. Header lines come straight from
 * the line source and the other records through the list reader on that same source, so the calls
 * must follow the order of the file.
 */
#include "parameters/positional_file.hpp"

#include <string>
#include <vector>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace zal::positional {

using recio::ReadResult;
using recio::Target;

void PositionalFile::header() {
  const std::optional<std::string_view> line = src_.next();
  if (!line)
    recio::stop("parameter file " + recio::shown_text(name_) + " ends after line " + std::to_string(src_.line_no()) +
                "; it must begin with 3 header records. Program aborted in read_par");
  record_text_.assign(line->substr(0, 256));
}

void PositionalFile::note(std::string_view what, const ReadResult& r, int first_value) {
  if (r) return;
  // After a failure reading goes on, possibly out of step with the file, so only the first failure
  // is kept.
  if (!failed_) {
    std::string w = "parameter file " + recio::shown_text(name_);
    if (r.status == recio::Status::end) {
      w += " ends after line " + std::to_string(r.line) + ", in the record of " + std::string(what);
    } else {
      w += " line " + std::to_string(r.line) + " (" + std::string(what) + "): ";
      // values passes 1 because the keyword precedes the values: item 3 is then value 2, and item
      // 1 gives k = 0 and no number.
      const int k = r.item - first_value;
      if (k >= 1) w += "value " + std::to_string(k) + " ";
      w += "(\"" + recio::shown_text(r.token) + "\"): " + std::string(r.reason());
    }
    failure_ = std::move(w);
  }
  failed_ = true;
}

void PositionalFile::skip(std::string_view what) { note(what, reader_.skip_record(), 0); }

void PositionalFile::text(std::string_view what) {
  const Target t[] = {recio::Text{&record_text_, 256}};
  note(what, reader_.read(t), 0);
}

ReadResult PositionalFile::keyword() {
  const Target t[] = {recio::Text{&junk_, 60}};
  const ReadResult r = reader_.read(t);
  if (r.fault == recio::Fault::unclosed_quote)
    recio::stop("parameter file " + recio::shown_text(name_) + " line " + std::to_string(r.line) + ": " +
                recio::unclosed_quote("the keyword") + ". Program aborted in read_par");
  return r;
}

void PositionalFile::values(std::string_view what, std::span<const Target> targets) {
  std::vector<Target> all;
  all.reserve(targets.size() + 1);
  all.emplace_back(recio::Text{&junk_, 60});
  all.insert(all.end(), targets.begin(), targets.end());
  note(what, reader_.read(all), 1);
}

void PositionalFile::real(std::string_view what, float& v) {
  const Target t[] = {&v};
  values(what, t);
}

void PositionalFile::integer(std::string_view what, std::int32_t& v) {
  const Target t[] = {&v};
  values(what, t);
}

void PositionalFile::reals(std::string_view what, CellList<float>& table, int count) {
  std::vector<Target> t;
  // A count of zero or less gives no targets, so only the keyword is read.
  t.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int j = 1; j <= count; ++j) t.emplace_back(&table(static_cast<std::size_t>(j)));
  values(what, t);
}

void PositionalFile::integers(std::string_view what, CellList<std::int32_t>& table, int count) {
  std::vector<Target> t;
  t.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int j = 1; j <= count; ++j) t.emplace_back(&table(static_cast<std::size_t>(j)));
  values(what, t);
}

void PositionalFile::names(std::string_view what, CellList<Text10>& table, int count) {
  const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
  // Sized once, since the targets point at its strings and growth would move them.
  std::vector<std::string> text(n);
  std::vector<Target> t;
  t.reserve(n);
  for (std::size_t j = 1; j <= n; ++j) {
    text[j - 1] = table(j).str();
    t.emplace_back(recio::Text{&text[j - 1], 10});
  }
  values(what, t);
  for (std::size_t j = 1; j <= n; ++j) table(j) = text[j - 1];
}

void PositionalFile::check(std::string_view message, std::string_view stop_text) {
  // failed_ is never reset: a run gets past this line only with no failure held.
  if (!failed_) return;
  say(failure_);
  say(message);
  con.say();
  con.pause("hit enter to abort the program");
  recio::stop_because(failure_, stop_text);
}

}  // namespace zal::positional
