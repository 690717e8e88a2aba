// Discovery on Windows: the probe lists the port that opens and says why the
// others are left out.

#include <gtest/gtest.h>

#include "app/port_candidates.h"
#include "windows/test_ports.h"

namespace qv::test {
namespace {

TEST(Win32PortSurvey, ListsThePortThatOpensAndExplainsTheRest) {
  const std::string device = DevicePortName();
  QV_REQUIRE_PORT(device);
  const std::vector<PortSurvey> surveys = SurveyPorts(PortsNamed({device, "COM42"}));
  ASSERT_EQ(surveys.size(), 2u);
  EXPECT_TRUE(surveys[0].listed) << surveys[0].reason;
  EXPECT_EQ(surveys[0].reason, "");
  EXPECT_FALSE(surveys[1].listed);
  EXPECT_EQ(surveys[1].reason, "no such port");
  EXPECT_EQ(ExplainPortOpenFailure("COM42"),
            "COM42 does not exist: check that the device is plugged in, and its number under "
            "Ports in the Device Manager");

  // Real Windows refuses a second open of a port in use; Wine does not.
  if (RunningUnderWine()) return;
  PortHandle open = OpenPort(device, kDeviceQueueSize, kDeviceQueueSize);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(SurveyPorts(PortsNamed({device}))[0].reason, "in use by another program");
}

}  // namespace
}  // namespace qv::test
