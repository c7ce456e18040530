// The floor of a recorder program's peak memory: a Qt Widgets program that
// shows one window of the main panel's size with a line of text and does
// nothing else, on the platform the benchmark uses. It links Qt Widgets
// alone (none of the programs' other libraries), runs its event loop for the
// seconds given, and prints its VmHWM as korvo_bench reads it.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {
double statusMb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atof(line.c_str() + n) / 1024.0;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1000, 420);  // about zelkfosk's main panel
    auto *label = new QLabel(QStringLiteral("Temperature 22.5"), &window);
    label->move(20, 20);
    window.show();
    QTimer::singleShot(int(seconds * 1000), &app, [] {
        std::printf("hwm_mb %.2f\n", statusMb("VmHWM:"));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}
