/*
 * Keeps two parallel lists, the reports and, for each, the index of the report it belongs to, so
 * that one sort at the end moves notes together with their report.
 */
#include "check/report_list.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace dotmenu {

void ReportList::add(std::size_t line, Fault fault, std::vector<std::string> args, std::size_t column) {
  owners_.push_back(reports_.size());
  reports_.push_back({line, fault, std::move(args), column});
}

void ReportList::add_note_to_last(std::size_t line, Fault fault, std::vector<std::string> args, std::size_t column) {
  // The list must already hold a report, or the subtraction wraps.
  owners_.push_back(reports_.size() - 1);
  reports_.push_back({line, fault, std::move(args), column});
}

void ReportList::append(ReportList later) {
  std::size_t before = reports_.size();
  // Owners are indices into their own list, so they shift: with 3 reports here, owner 0 becomes 3.
  for (std::size_t owner : later.owners_) owners_.push_back(before + owner);
  std::move(later.reports_.begin(), later.reports_.end(), std::back_inserter(reports_));
}

std::vector<Diagnostic> ReportList::in_line_order() && {
  std::vector<std::size_t> order(reports_.size());
  std::iota(order.begin(), order.end(), 0);
  // A note has its report's key, so the stable sort keeps it behind.
  auto key = [&](std::size_t i) { return std::make_pair(reports_[owners_[i]].line, owners_[i]); };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  std::vector<Diagnostic> sorted;
  sorted.reserve(reports_.size());
  for (std::size_t i : order) sorted.push_back(std::move(reports_[i]));
  return sorted;
}

}  // namespace dotmenu
