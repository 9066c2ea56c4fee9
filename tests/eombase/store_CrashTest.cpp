// A process killed while it saves leaves a file that opens with the state of the save before,
// or of the interrupted save when it had finished: never a mixture, never a damaged file.
#include "store_TestSupport.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace OLV::EOM::StoreTest {
namespace {

constexpr int baseObjects = 20000;
constexpr int objectsPerRound = 500;
constexpr int rounds = 8;

// Round r: baseObjects + r * objectsPerRound parts, every one with Round = r.
void advanceTo(const OLVSmartPointer<IEOMModelInterface>& model, int round) {
    auto root = model->getRootObject();
    for (const StoredObject& part : root->children())
        part->setAttributeValue(u(u"Round"), std::int32_t{round});
    const int first = round == 0 ? 0 : baseObjects + (round - 1) * objectsPerRound;
    const int last = baseObjects + round * objectsPerRound;
    for (int i = first; i < last; ++i) {
        auto part = ModelStore::createStoredObject(root, u(u"T.Part"),
                                                   UnicodeString::fromUTF8(std::to_string(i)),
                                                   StoredObjectKind::Dynamic);
        part->setAttributeValue(u(u"Round"), std::int32_t{round});
        part->setAttributeValue(u(u"Payload"), ArrayPtr1<double>{1.0 * i, 2.0, 3.0});
    }
}

// The round the file holds; fails the test when its objects disagree.
int roundInFile(const std::string& path) {
    KernelStore k;
    auto model = k.store.openModel(path);
    const auto parts = model->getRootObject()->children();
    if (parts.empty()) {
        ADD_FAILURE() << "the model has no parts";
        return -1;
    }
    const int round = std::get<std::int32_t>(parts[0]->getAttributeValue(u(u"Round")));
    EXPECT_EQ(parts.size(), static_cast<std::size_t>(baseObjects + round * objectsPerRound));
    for (const StoredObject& part : parts)
        if (std::get<std::int32_t>(part->getAttributeValue(u(u"Round"))) != round) {
            ADD_FAILURE() << "objects of two saves in one file";
            break;
        }
    return round;
}

// The child reports the start of its save and every progress call through a pipe; the parent
// kills it after a random number of reports and a random pause, so that the kills fall before,
// during and after the writing of the rows, in the commit, and after the save.
TEST(StoreCrash, KilledSaveLeavesPreviousOrNewState) {
    TempDir dir;
    const std::string path = dir.file("crash.olvm");
    {
        KernelStore k;
        auto model = k.store.createModel(path);
        advanceTo(model, 0);
        model->save();
    }
    std::mt19937 generator(std::random_device{}());
    std::uniform_int_distribution<int> pause(0, 2000);

    int current = 0;
    for (int attempt = 0; attempt < rounds; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const int progressCalls = (baseObjects + (current + 1) * objectsPerRound) / 1024 + 1;
        const int reports = std::uniform_int_distribution<int>(0, progressCalls + 1)(generator);
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            KernelStore k;
            auto model = k.store.openModel(path);
            advanceTo(model, current + 1);
            auto report = [&] {
                const char mark = 1;
                if (::write(channel[1], &mark, 1) != 1)
                    ::_exit(2);
            };
            model->setProgressCallback([&](std::uint64_t, std::uint64_t) { report(); });
            report();
            model->save();
            ::_exit(0);
        }
        ::close(channel[1]);
        char mark = 0;
        const bool started = ::read(channel[0], &mark, 1) == 1;
        for (int i = 0; i < reports && ::read(channel[0], &mark, 1) == 1; ++i) {
        }
        ::close(channel[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(pause(generator)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "the saving process ended before its save";

        const int found = roundInFile(path);
        EXPECT_TRUE(found == current || found == current + 1)
            << "round " << found << " after " << current;
        current = found;
    }
}

} // namespace
} // namespace OLV::EOM::StoreTest
