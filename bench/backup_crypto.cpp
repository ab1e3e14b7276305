// Backup cryptography against the openssl command on the same inputs, side by side in one run:
// PBKDF2-HMAC-SHA256 at the default rounds against `openssl kdf`, and sealing and opening 64 MiB
// against `openssl enc -chacha20`. Prints the times and the ratios (ours / openssl).

#include "core/backup/BackupCrypto.h"
#include "core/backup/Hpke.h"
#include "core/backup/Pbkdf2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Each measurement hands a piece of work to a timer that keeps the fastest run: our side calls the
// library inside this process, the other side starts an openssl process and waits for it. The main
// function goes in a fixed order, since later steps use earlier results: the sealed file feeds
// both ways of opening it, and openssl decrypts what its encryption step left on disk. A failed
// command or a failed open with the given key ends the program, so no ratio is printed from it.
extern char** environ;

namespace {

using namespace orrindel;
using Clock = std::chrono::steady_clock;

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of a few runs: the least disturbed by other work on the machine.
double best(int runs, const std::function<void()>& work) {
    // Larger than any real time, so the first run replaces it.
    double fastest = 1e30;
    for (int i = 0; i < runs; ++i)
        fastest = std::min(fastest, seconds(work));
    return fastest;
}

// Runs a command found through PATH and waits for it, so the time around a call includes starting
// the process. Its standard output is discarded, while its error messages still reach the
// terminal.
void run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The spawned program finds the end of its arguments by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: the wait happens only when the spawn succeeded, and the exit code is read
    // only after a normal exit.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench: %s failed\n", argv[0].c_str());
        std::exit(1);
    }
}

// Two lowercase digits per byte, high half first: 0x3c gives 3 and 12, so "3c".
std::string hex(const std::vector<std::uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void line(const char* what, double ours, double openssl) {
    // A ratio above 1 means ours is slower: 0.3 s against 0.2 s prints 1.50x.
    std::printf("%-34s ours %8.3f s   openssl %8.3f s   ratio %.2fx\n", what, ours, openssl,
                ours / openssl);
}

} // namespace

int main() {
    // The fixed seed gives the same salt, data, key and IV on every run, as long as the order of
    // the draws stays the same.
    std::mt19937_64 rng(1);
    const std::string password = "correct horse battery staple";
    std::vector<std::uint8_t> salt(16);
    for (auto& b : salt)
        b = static_cast<std::uint8_t>(rng());

    // PBKDF2 at the rounds of every new key record.
    const std::uint32_t rounds = BackupCrypto::defaultRounds;
    const double oursKdf = best(3, [&] { BackupCrypto::deriveKey(password, salt, rounds); });
    const double opensslKdf = best(3, [&] {
        run({"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
             "pass:" + password, "-kdfopt", "hexsalt:" + hex(salt), "-kdfopt",
             "iter:" + std::to_string(rounds), "PBKDF2"});
    });
    std::printf("PBKDF2-HMAC-SHA256, %u rounds, 32 bytes\n", rounds);
    line("derive key", oursKdf, opensslKdf);

    // 64 MiB through HPKE's ChaCha20-Poly1305, and through the openssl command from file to file.
    const std::size_t size = 64u << 20;
    std::vector<std::uint8_t> data(size);
    // Eight bytes per draw; the size, 67,108,864, is a multiple of 8, so the last copy ends
    // exactly at the end of the buffer.
    for (std::size_t i = 0; i < size; i += 8) {
        const auto v = rng();
        std::copy_n(reinterpret_cast<const std::uint8_t*>(&v), 8,
                    data.begin() + static_cast<long>(i));
    }
    const auto record = BackupCrypto::makeKeyRecord(password, BackupCrypto::minRounds);
    std::vector<std::uint8_t> file;
    const double oursSeal = best(3, [&] { file = BackupCrypto::seal(data, record); });

    // Derived outside the timer, so that the first opening time below holds no PBKDF2 work.
    const auto key = BackupCrypto::deriveKey(password, record.salt, record.rounds);
    const auto header = BackupCrypto::parse(file);
    const std::string_view info = BackupCrypto::info;
    const std::span<const std::uint8_t> infoBytes(
        reinterpret_cast<const std::uint8_t*>(info.data()), info.size());
    const double oursOpen = best(3, [&] {
        // Set up anew in each run, because an HPKE context counts its messages into the nonce: a
        // second open on the same context would not match this ciphertext.
        auto context = hpke::setupBaseRecipient(header.encapsulatedKey, key, infoBytes);
        if (!context.open(header.headerBytes, header.ciphertext))
            std::exit(1);
    });
    const double oursOpenFile = best(1, [&] { BackupCrypto::open(file, password); });

    const auto dir = std::filesystem::temp_directory_path();
    // The process id keeps the files of two benchmarks running at once apart.
    const std::string plain = dir / ("orrindel-bench-" + std::to_string(::getpid()) + ".plain");
    const std::string sealed = plain + ".enc", opened = plain + ".dec";
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before openssl reads it.
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(size));
    // The sizes openssl's chacha20 takes: 64 and 32 hex digits. Passing the key itself with -K
    // keeps password derivation out of its times.
    std::vector<std::uint8_t> k(32), iv(16);
    for (auto& b : k)
        b = static_cast<std::uint8_t>(rng());
    for (auto& b : iv)
        b = static_cast<std::uint8_t>(rng());
    const double opensslEnc = best(3, [&] {
        run({"openssl", "enc", "-chacha20", "-K", hex(k), "-iv", hex(iv), "-in", plain, "-out",
             sealed});
    });
    const double opensslDec = best(3, [&] {
        run({"openssl", "enc", "-d", "-chacha20", "-K", hex(k), "-iv", hex(iv), "-in", sealed,
             "-out", opened});
    });
    std::filesystem::remove(plain);
    std::filesystem::remove(sealed);
    std::filesystem::remove(opened);

    std::printf("64 MiB, HPKE ChaCha20-Poly1305 in memory vs openssl enc -chacha20 file to file\n");
    line("seal (whole backup file)", oursSeal, opensslEnc);
    line("open (key given)", oursOpen, opensslDec);
    std::printf("%-34s ours %8.3f s   (derivation at %u rounds included)\n", "open (with password)",
                oursOpenFile, BackupCrypto::minRounds);
    return 0;
}
