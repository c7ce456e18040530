// The unit itself: its line, its logs, its COM number, its thread.
#include "registry.h"
#include "serialcomm.h"
#include "slave_port.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <termios.h>
#include <thread>

namespace {

TEST(SimLine, CarriageReturnsPassUntouchedBothWays)
{
    unitsim::SimUnit sim;
    // The line as the unit leaves it: no CR/LF mapping, no echo.
    SlavePort port(sim.slavePath(), true);
    ASSERT_TRUE(port.ok());
    EXPECT_EQ(port.reply("at").back(), '\r');
    ASSERT_TRUE(sim.waitForCommands(1, 2.0));
    EXPECT_EQ(sim.receivedText(), "at\r");
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"at"});

    // What the program sets on its end shows on the unit's side.
    termios t{};
    tcgetattr(port.fd(), &t);
    cfsetspeed(&t, B19200);
    tcsetattr(port.fd(), TCSANOW, &t);
    termios seen{};
    ASSERT_TRUE(sim.slaveSettings(seen));
    EXPECT_EQ(cfgetospeed(&seen), static_cast<speed_t>(B19200));
}

TEST(SimLine, ReceivedBytesCarryTheirArrivalTimes)
{
    unitsim::SimUnit sim;
    unitsim::Faults quiet;
    quiet.silent = true;
    sim.setFaults(quiet);
    SlavePort port(sim.slavePath());
    double before = unitsim::steadySeconds();
    port.write("a");
    usleep(500 * 1000);
    port.write("h\r");
    ASSERT_TRUE(sim.waitForCommand("ah", 2.0));
    double after = unitsim::steadySeconds();

    std::vector<unitsim::RxByte> rx = sim.received();
    ASSERT_EQ(rx.size(), 3u);
    EXPECT_EQ(rx[0].byte, 'a');
    EXPECT_EQ(rx[2].byte, '\r');
    EXPECT_GE(rx[0].time, before);
    EXPECT_LE(rx[2].time, after);
    EXPECT_GE(rx[1].time - rx[0].time, 0.3);

    // A line without its CR is not a command yet; a partial line is kept
    // across writes.
    port.write("s");
    EXPECT_FALSE(sim.waitForCommands(2, 0.3));
    port.write("t\r");
    EXPECT_TRUE(sim.waitForCommand("st", 2.0));

    // Taking the lines empties the logs but keeps a line in progress.
    port.write("a");
    for (int i = 0; i < 50 && sim.received().size() < 7; ++i)
        usleep(10 * 1000);
    EXPECT_EQ(sim.takeCommands(), (std::vector<std::string>{"ah", "st"}));
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_TRUE(sim.received().empty());
    port.write("t\r");
    EXPECT_TRUE(sim.waitForCommand("at", 2.0));
    EXPECT_EQ(sim.takeCommands(), std::vector<std::string>{"at"});

    sim.clearReceived();
    EXPECT_TRUE(sim.received().empty());
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_FALSE(sim.waitForCommand("ah", 0.1));

    // Unasked bytes go out as they are and show in the send log.
    sim.sendRaw(";99999\r");
    EXPECT_EQ(port.read(2.0, "\r"), ";99999\r");
    EXPECT_EQ(sim.sent().size(), 7u);
}

TEST(SimRegistry, AttachListsTheSlaveAsItsComNumber)
{
    unitsim::SimUnit sim;
    // A stale entry of another device with the same number gives way.
    RegWriteString(REGKEY_HKLM, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/pts/stale",
                   reinterpret_cast<const unsigned char *>("COM7"));
    ASSERT_EQ(sim.attach(7), 7);
    EXPECT_EQ(sim.comNumber(), 7);

    unsigned char buf[64] = {};
    ASSERT_EQ(RegReadString(REGKEY_HKLM, "HARDWARE\\DEVICEMAP\\SERIALCOMM", sim.slavePath().c_str(), buf, sizeof buf, nullptr), 0);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "COM7");
    EXPECT_EQ(DevicePathForCom(7), sim.slavePath());
    EXPECT_NE(RegReadString(REGKEY_HKLM, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/pts/stale", buf, sizeof buf, nullptr), 0);

    // A vanished device is not listed; back, it is listed under its number.
    std::string old = sim.slavePath();
    sim.vanish();
    EXPECT_EQ(DevicePathForCom(7), "");
    ASSERT_TRUE(sim.reappear());
    EXPECT_EQ(DevicePathForCom(7), sim.slavePath());
    EXPECT_NE(RegReadString(REGKEY_HKLM, "HARDWARE\\DEVICEMAP\\SERIALCOMM", old.c_str(), buf, sizeof buf, nullptr), 0);

    sim.detach();
    EXPECT_EQ(DevicePathForCom(7), "");
    EXPECT_EQ(sim.comNumber(), 0);

    // Dropping an attached unit takes its entry with it.
    {
        unitsim::SimUnit other;
        ASSERT_EQ(other.attach(9), 9);
        EXPECT_EQ(DevicePathForCom(9), other.slavePath());
    }
    EXPECT_EQ(DevicePathForCom(9), "");
}

TEST(SimThreads, KnobsAndTrafficFromSeveralThreads)
{
    auto sim = std::make_unique<unitsim::SimUnit>();
    unitsim::FoskRecorder &rec = *sim->fosk();
    std::atomic<bool> stop{false};
    std::thread knobs([&] {
        int i = 0;
        while (!stop) {
            rec.setOpenSensor(i % 2 == 0);
            rec.setTemperature(20.0 + i % 7);
            unitsim::Faults f;
            f.twice = i % 3 == 0;
            sim->setFaults("ah", f);
            (void)sim->received();
            (void)rec.temperatureNow();
            ++i;
            usleep(1000);
        }
    });
    SlavePort port(sim->slavePath());
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        const char *c = i % 3 == 0 ? "at" : i % 3 == 1 ? "ah" : "st";
        if (port.reply(c).find('\r') != std::string::npos)
            ++answered;
    }
    stop = true;
    knobs.join();
    EXPECT_EQ(answered, 40);
    EXPECT_TRUE(sim->waitForCommands(40, 2.0));

    // Going away with answers still scheduled does not wait for them.
    unitsim::Faults late;
    late.delay = 30.0;
    sim->setFaults(late);
    port.command("sv");
    ASSERT_TRUE(sim->waitForCommand("sv", 2.0));
    double t0 = unitsim::steadySeconds();
    sim.reset();
    EXPECT_LT(unitsim::steadySeconds() - t0, 2.0);
}

} // namespace
