// The long fault campaign: qv_campaign_run [--seed S] [--sequences N]
// [--first K] [--trace] [--folder DIR]. Prints the figures and the traces of
// the first failing sequences; exits with 1 when a corruption was found.
// A failing sequence replays alone with --first K --sequences 1 --trace.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "campaign/campaign.h"

int main(int argc, char** argv) {
  qv::campaign::Options options;
  options.seed = 20240601;
  options.sequences = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--seed" && hasValue) {
      options.seed = std::strtoull(argv[++i], nullptr, 0);
    } else if (arg == "--sequences" && hasValue) {
      options.sequences = std::atoi(argv[++i]);
    } else if (arg == "--first" && hasValue) {
      options.firstSequence = std::atoi(argv[++i]);
    } else if (arg == "--folder" && hasValue) {
      options.folder = argv[++i];
    } else if (arg == "--trace") {
      options.traceAll = true;
    } else {
      std::cerr << "usage: " << argv[0]
                << " [--seed S] [--sequences N] [--first K] [--trace] [--folder DIR]\n";
      return 2;
    }
  }
  std::cout << "fault campaign: seed " << options.seed << ", sequences " << options.firstSequence
            << " .. " << options.firstSequence + options.sequences - 1 << std::endl;

  const auto start = std::chrono::steady_clock::now();
  qv::campaign::Figures total;
  // In slices, so a long run shows that it moves.
  const int slice = 1000;
  for (int done = 0; done < options.sequences; done += slice) {
    qv::campaign::Options part = options;
    part.firstSequence = options.firstSequence + done;
    part.sequences = std::min(slice, options.sequences - done);
    part.maxReports = options.maxReports - static_cast<int>(total.reports.size());
    total.Add(qv::campaign::RunCampaign(part));
    std::cout << "  " << done + part.sequences << " sequences, " << total.writesChecked
              << " writes checked, " << total.corruptions << " corruptions" << std::endl;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  for (const std::string& trace : total.traces) std::cout << '\n' << trace;
  for (const std::string& report : total.reports) std::cout << "\nFAILING SEQUENCE\n" << report;
  std::cout << '\n';
  qv::campaign::PrintFigures(total, std::cout);
  std::cout << "run time             " << seconds << " s\n";
  return total.corruptions == 0 ? 0 : 1;
}
