/*
 * Turns what the system says of each serial port into the list's text, its listed-or-not verdicts
 * and identity lookups. SurveyPorts hands the check only non-Bluetooth names and matches the
 * answers back to ports by position. ListedIdentities asks the lister again on every query.
 */
#include "app/port_candidates.h"

#include <optional>
#include <utility>

namespace qv {

std::string PortDescriptionText(const PortInfo& port) {
  std::string details;
  const auto add = [&details](const std::string& part) {
    // The ", " separator goes only between non-empty parts.
    if (!part.empty()) details += (details.empty() ? "" : ", ") + part;
  };
  if (!port.vendorId.empty() || !port.productId.empty()) add(port.vendorId + ":" + port.productId);
  add(port.serial);
  if (port.bluetooth) add("Bluetooth");
  // With no description, the manufacturer is the title: manufacturer "Acme" and vendor "1a2b" with
  // no product give "Acme (1a2b:)".
  const std::string& title = port.description.empty() ? port.manufacturer : port.description;
  if (title.empty()) return details;
  return details.empty() ? title : title + " (" + details + ")";
}

std::vector<PortInfo> PortsNamed(const std::vector<std::string>& names) {
  std::vector<PortInfo> ports;
  for (const std::string& name : names) {
    PortInfo port;
    port.name = name;
    ports.push_back(port);
  }
  return ports;
}

std::vector<PortSurvey> SurveyPorts(const std::vector<PortInfo>& ports, const PortCheck& check) {
  std::vector<std::string> checked;
  for (const PortInfo& port : ports) {
    if (!port.bluetooth) checked.push_back(port.name);
  }
  // The check runs once, and only when some port is not Bluetooth.
  const std::vector<std::string> reasons = checked.empty() ? checked : check(checked);
  std::vector<PortSurvey> surveys;
  std::size_t next = 0;
  for (const PortInfo& port : ports) {
    std::string reason;
    // Answers are used in order, and a port past the end of the answers gets "not looked at".
    if (!port.bluetooth) reason = next < reasons.size() ? reasons[next++] : "not looked at";
    surveys.push_back({port, reason.empty(), reason});
  }
  return surveys;
}

IdentityLookup ListedIdentities(const SystemPortLister& ports) {
  // Lists the ports afresh on each call, so a renamed device is found under its current name.
  const auto find = [ports](auto matches) -> std::optional<PortInfo> {
    for (PortInfo& port : ports()) {
      if (matches(port)) return std::move(port);
    }
    return std::nullopt;
  };
  IdentityLookup lookup;
  lookup.identityOf = [find](const std::string& name) {
    const auto port = find([&](const PortInfo& p) { return p.name == name; });
    return port ? port->stableId : std::string();
  };
  lookup.resolve = [find](const std::string& identity) {
    const auto port = find([&](const PortInfo& p) { return p.stableId == identity; });
    // An empty identity never resolves, even when a port has an empty stableId.
    return port && !identity.empty() ? port->name : std::string();
  };
  lookup.exists = [find](const std::string& name) {
    return find([&](const PortInfo& p) { return p.name == name; }).has_value();
  };
  return lookup;
}

}  // namespace qv
