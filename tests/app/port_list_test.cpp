// The port list from what the system tells of its ports: the strings Windows
// gives for each device, the joined list, the text beside each name, and a
// survey that never looks at a Bluetooth port.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/port_candidates.h"
#include "app/setup_device.h"

namespace qv {
namespace {

TEST(SetupDeviceText, IdsSerialsAndBluetoothFromDeviceStrings) {
  struct Case {
    const char* id;
    const char* vendor;
    const char* product;
    const char* serial;  // when the id is read as an instance id
    bool bluetooth;
  };
  const Case cases[] = {
      {"USB\\VID_1A2B&PID_3C4D\\SN0001", "1a2b", "3c4d", "SN0001", false},
      {"USB\\VID_1A2B&PID_3C4D&REV_0100 USB\\VID_1A2B&PID_3C4D", "1a2b", "3c4d", "", false},
      // No serial: Windows makes up a last part that belongs to the socket.
      {"USB\\VID_10C4&PID_EA60\\5&2C4E1A3&0&2", "10c4", "ea60", "", false},
      // A composite device's interface: the serial is the parent's, not here.
      {"USB\\VID_2341&PID_0043&MI_00\\6&1B2C3D&0&0000", "2341", "0043", "", false},
      {"FTDIBUS\\VID_0403+PID_6001+A5XK3RJTA\\0000", "0403", "6001", "A5XK3RJT", false},
      {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&1A2B&0&0_0", "", "", "",
       true},
      {"bthenum\\{00001101-0000-1000-8000-00805f9b34fb}_vid&0001004c_pid&0001", "", "", "", true},
      {"ACPI\\PNP0501\\1", "", "", "", false},
      {"USB\\VID_12&PID_3C4D\\X", "", "", "X", false},  // a vendor id too short is none
  };
  for (const Case& c : cases) {
    const UsbIds ids = UsbIdsOf(c.id);
    EXPECT_EQ(ids.vendorId, c.vendor) << c.id;
    EXPECT_EQ(ids.productId, c.product) << c.id;
    EXPECT_EQ(UsbSerialOf(c.id), c.serial) << c.id;
    EXPECT_EQ(IsBluetoothId(c.id), c.bluetooth) << c.id;
  }
}

TEST(SetupDeviceText, PortNamesAndFriendlyNames) {
  EXPECT_EQ(ComNumber("COM7"), 7);
  EXPECT_EQ(ComNumber("com56"), 56);
  EXPECT_EQ(ComNumber("COM"), -1);
  EXPECT_EQ(ComNumber("COM7A"), -1);
  EXPECT_EQ(ComNumber("LPT1"), -1);
  EXPECT_EQ(WithoutPortSuffix("USB Serial Port (COM7)", "COM7"), "USB Serial Port");
  EXPECT_EQ(WithoutPortSuffix("USB Serial Port (COM7)", "COM17"), "USB Serial Port (COM7)");
  EXPECT_EQ(WithoutPortSuffix("(COM7)", "COM7"), "(COM7)");
}

SetupDevice Device(const std::string& port, const std::string& friendly,
                   const std::string& hardware, const std::string& instance,
                   const std::string& enumerator, const std::string& parent = "") {
  return {port, friendly, "", hardware, instance, enumerator, parent};
}

// Every port the SERIALCOMM key names, once, in number order beyond COM55;
// a device of the Ports class that the key does not name is not there.
TEST(JoinPortLists, ThePortsOfTheKeyWithWhatTheirDevicesTell) {
  const std::vector<std::string> serialComm{"COM56", "COM10", "COM3", "COM4", "COM10", "COM200"};
  const std::vector<SetupDevice> devices{
      Device("COM3", "USB Serial Port (COM3)", "USB\\VID_1A2B&PID_3C4D&REV_0100",
             "USB\\VID_1A2B&PID_3C4D\\SN0001", "USB"),
      Device("COM4", "Standard Serial over Bluetooth link (COM4)",
             "BTHENUM\\{00001101-0000-1000-8000-00805f9b34fb}_LOCALMFG&0000", "BTHENUM\\X\\8&1&0",
             "BTHENUM"),
      Device("COM56", "Silicon Labs CP210x (COM56)", "USB\\VID_10C4&PID_EA60",
             "USB\\VID_10C4&PID_EA60\\5&2C4E1A3&0&2", "USB"),
      // One interface of a composite device: the serial is the whole device's.
      Device("COM200", "USB Serial Device (COM200)", "USB\\VID_2341&PID_0043&MI_00",
             "USB\\VID_2341&PID_0043&MI_00\\6&1B2C&0&0000", "USB", "USB\\VID_2341&PID_0043\\7543"),
      Device("COM9", "Gone (COM9)", "USB\\VID_1111&PID_2222", "USB\\VID_1111&PID_2222\\S", "USB"),
  };
  const std::vector<PortInfo> ports = JoinPortLists(serialComm, devices);
  std::vector<std::string> names, texts, identities;
  for (const PortInfo& port : ports) {
    names.push_back(port.name);
    texts.push_back(PortDescriptionText(port));
    identities.push_back(port.stableId);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"COM3", "COM4", "COM10", "COM56", "COM200"}));
  EXPECT_EQ(texts, (std::vector<std::string>{"USB Serial Port (1a2b:3c4d, SN0001)",
                                             "Standard Serial over Bluetooth link (Bluetooth)", "",
                                             "Silicon Labs CP210x (10c4:ea60)",
                                             "USB Serial Device (2341:0043, 7543)"}));
  // Only an adapter with a serial can be told from another of its kind.
  EXPECT_EQ(identities,
            (std::vector<std::string>{"1a2b:3c4d:SN0001", "", "", "", "2341:0043:7543"}));
  EXPECT_TRUE(ports[1].bluetooth);
  EXPECT_FALSE(ports[0].bluetooth);
}

TEST(PortDescriptionText, WhatIsKnownAndNothingElse) {
  struct Case {
    PortInfo port;
    const char* text;
  };
  const Case cases[] = {
      {{"ttyUSB0", "FT232R USB UART", "FTDI", "0403", "6001", "A5XK3RJT", "", false},
       "FT232R USB UART (0403:6001, A5XK3RJT)"},
      {{"ttyUSB1", "", "FTDI", "0403", "6001", "", "", false}, "FTDI (0403:6001)"},
      {{"ttyACM0", "", "", "2341", "0043", "", "", false}, "2341:0043"},
      {{"COM4", "", "", "", "", "", "", true}, "Bluetooth"},
      {{"ttyS0", "", "", "", "", "", "", false}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PortDescriptionText(c.port), c.text) << c.port.name;
}

// A look at a Bluetooth port would call its paired device: the survey lists
// them untouched, and asks the check only about the others, in order.
TEST(SurveyPorts, BluetoothPortsAreListedWithoutALook) {
  std::vector<PortInfo> ports = PortsNamed({"COM3", "COM4", "COM5", "COM6"});
  ports[1].bluetooth = ports[3].bluetooth = true;
  std::vector<std::string> asked;
  const std::vector<PortSurvey> survey =
      SurveyPorts(ports, [&asked](const std::vector<std::string>& names) {
        asked = names;
        return std::vector<std::string>{"in use by another program", ""};
      });
  EXPECT_EQ(asked, (std::vector<std::string>{"COM3", "COM5"}));
  ASSERT_EQ(survey.size(), 4u);
  EXPECT_FALSE(survey[0].listed);
  EXPECT_EQ(survey[0].reason, "in use by another program");
  for (int k : {1, 2, 3}) EXPECT_TRUE(survey[k].listed) << k;
  EXPECT_TRUE(survey[3].port.bluetooth);
}

// A replugged adapter is found under its new number by its identity; a name
// the list does not have does not exist.
TEST(ListedIdentities, FollowTheAdapterThroughTheList) {
  std::vector<PortInfo> ports = PortsNamed({"COM3", "COM9"});
  ports[1].stableId = "1a2b:3c4d:SN0001";
  const IdentityLookup lookup = ListedIdentities([&ports] { return ports; });
  EXPECT_EQ(lookup.identityOf("COM9"), "1a2b:3c4d:SN0001");
  EXPECT_EQ(lookup.identityOf("COM3"), "");
  EXPECT_EQ(lookup.resolve("1a2b:3c4d:SN0001"), "COM9");
  EXPECT_EQ(lookup.resolve(""), "");
  EXPECT_TRUE(lookup.exists("COM3"));
  EXPECT_FALSE(lookup.exists("COM7"));
  ports[1].name = "COM12";
  EXPECT_EQ(lookup.resolve("1a2b:3c4d:SN0001"), "COM12");
}

}  // namespace
}  // namespace qv
