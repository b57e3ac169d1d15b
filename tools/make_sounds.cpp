// Writes the program's three sound cues, our own synthesised sounds, as 16-bit
// mono PCM WAV files into the folder given on the command line:
//   MP0.wav  drill time-up       a falling two-tone alarm, 0.9 s
//   MP1.wav  correct answer      a bright rising three-note chime, 0.6 s
//   MP2.wav  wrong answer        two short low buzzes, 0.5 s
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int rate = 22050;
constexpr double pi = 3.14159265358979323846;

struct Note
{
    double start; // seconds
    double length;
    // In hertz; render() multiplies it by time in seconds to get the phase.
    double freq;
    double level;
    bool buzzy; // odd harmonics for a buzzer, a pure sine with overtone otherwise
};

// Mixes the notes into one buffer of total seconds, starting from silence. A note running past the
// end is cut there, so total alone fixes the file's length.
std::vector<double> render(const std::vector<Note> &notes, double total)
{
    std::vector<double> out(static_cast<std::size_t>(total * rate), 0.0);
    for (const Note &n : notes) {
        const auto first = static_cast<std::size_t>(n.start * rate);
        const auto count = static_cast<std::size_t>(n.length * rate);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            // Ramps over the first 5 ms and the last 20 ms: a wave that starts or stops at full
            // height is heard as a click.
            const double attack = std::min(1.0, t / 0.005);
            const double release = std::min(1.0, (n.length - t) / 0.02);
            // A pure note also dies away like a struck bell, down to exp(-3), about 5 %, at its
            // end; a buzzy one holds its level.
            const double envelope = attack * release * (n.buzzy ? 1.0 : std::exp(-3.0 * t / n.length));
            double v;
            if (n.buzzy) {
                // The fundamental with its third and fifth harmonics at 1/3 and 1/5 strength, the
                // first terms of a square wave.
                v = std::sin(2 * pi * n.freq * t) + std::sin(6 * pi * n.freq * t) / 3
                    + std::sin(10 * pi * n.freq * t) / 5;
                v *= 0.6;
            } else {
                v = std::sin(2 * pi * n.freq * t) + 0.25 * std::sin(4 * pi * n.freq * t);
            }
            // Added, not assigned, because notes may overlap: the chime's second note starts at
            // 0.12 s while the first sounds until 0.20 s.
            out[first + i] += n.level * envelope * v;
        }
    }
    return out;
}

// WAV numbers are little-endian; writing byte by byte keeps that order on any machine.
void put16(std::ofstream &f, std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    f.write(b, 2);
}

void put32(std::ofstream &f, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((v >> (8 * i)) & 0xff);
        f.write(&c, 1);
    }
}

bool writeWav(const std::string &path, const std::vector<double> &samples)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data head make 36. Half a second is 11025 samples, so 22050 + 36 = 22086.
    put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, rate);
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, dataBytes);
    for (double s : samples) {
        // Overlapping notes can sum beyond 1.0, which is flattened here; full scale becomes 32000,
        // inside the 16-bit limit of 32767.
        const double clipped = std::max(-1.0, std::min(1.0, s));
        put16(f, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clipped * 32000))));
    }
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const auto timeUp
        = render({{0.00, 0.28, 988, 0.45, true}, {0.30, 0.28, 784, 0.45, true}, {0.60, 0.30, 587, 0.45, true}}, 0.90);
    const auto correct = render(
        {{0.00, 0.20, 1047, 0.5, false}, {0.12, 0.20, 1319, 0.5, false}, {0.24, 0.36, 1568, 0.5, false}}, 0.60);
    const auto wrong = render({{0.00, 0.20, 147, 0.6, true}, {0.26, 0.24, 139, 0.6, true}}, 0.50);
    // Stops at the first file that fails, leaving those already written. The folder must exist,
    // since opening a file does not create it.
    bool ok = writeWav(dir + "/MP0.wav", timeUp) && writeWav(dir + "/MP1.wav", correct)
        && writeWav(dir + "/MP2.wav", wrong);
    if (!ok) {
        std::fprintf(stderr, "cannot write the sound files into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
