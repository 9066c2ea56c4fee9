// A process killed at twenty points of saving a large model: the file always reopens with
// exactly the state before that save or the state it was saving, as the host program's JSON
// dump shows, and never with a mixture or a damaged file.
#include "ReliabilitySupport.h"

#include "olv/eom/ModelStore.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace reliability_test {
namespace {

// Eight progress reports of the save (one per 1024 objects written): with the reports before the
// save, after its commit and after it returned, eleven places to stop the saving process at, and
// half-way from each to the next.
constexpr int typedCount = 300; // tables and profiles each
constexpr int partCount = 7700;
constexpr int killPoints = 20;

// Round r changes every object of the model in a way that depends only on r and the object, so
// that the state a save is writing can be made again on a copy for comparison.
void advance(World& world, const OLVSmartPointer<IEOMModelInterface>& model, int round) {
    using PersistenceFW::CAEData::StoredObjectKind;
    auto tables = world.tables();
    auto profiles = world.profiles();
    auto root = model->getRootObject();
    if (round == 0) {
        const OLVIService parent = asService(root);
        for (int i = 0; i < typedCount; ++i) {
            tables->create(ustr(("T" + std::to_string(i)).c_str()), parent);
            profiles->create(ustr(("P" + std::to_string(i)).c_str()), parent);
        }
        for (int i = 0; i < partCount; ++i)
            ModelStore::createStoredObject(root, ustr("Crash.Part"),
                                           ustr(("part" + std::to_string(i)).c_str()),
                                           StoredObjectKind::Dynamic);
    }
    int i = 0;
    for (const auto& child : root->children()) {
        const UnicodeString type = child->typeName();
        ++i;
        if (type == ustr("Shared::RealRealTable")) {
            auto table = tables->wrap(OLVIService(child));
            table->setColumn1Values(ArrayPtr1<double>{1.0 * round, 0.5 * i});
            table->addColumn2Value(round + i / 1000.0);
        } else if (type == ustr("Shared::Profile1D")) {
            auto profile = profiles->wrap(OLVIService(child));
            profile->setDescription(ustr(("round " + std::to_string(round)).c_str()));
            profile->addEdgeAnnotation(ustr("r"), static_cast<unsigned>(round));
        } else {
            child->setAttributeValue(ustr("Round"), std::int32_t{round * 1000 + i});
        }
    }
}

// The JSON dump of a model file without the line naming the file, so that copies compare.
std::string dumpOf(const std::string& path) {
    std::string out, err;
    const int status = runOlvhost({"dump", path, "--json"}, out, err);
    EXPECT_EQ(status, 0) << err;
    const std::string fileLine = "\"file\": ";
    const std::size_t at = out.find(fileLine);
    if (at != std::string::npos)
        out.erase(at, out.find('\n', at) - at);
    return out;
}

class CrashTest : public ::testing::Test {
protected:
    // The state a save of `round` writes over the file at `path`, made on a copy of it.
    // Also measures the time between two progress reports of that save.
    std::string expectedDump(const std::string& path, int round) {
        const std::string copy = folder.file("expected.olvm");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        {
            auto model = world->openModel(copy);
            advance(*world, model, round);
            int calls = 0;
            const auto start = std::chrono::steady_clock::now();
            model->setProgressCallback([&](std::uint64_t, std::uint64_t) { ++calls; });
            model->save();
            reportInterval = (std::chrono::steady_clock::now() - start) / std::max(calls, 1);
            world->models().closeModel(model);
        }
        return dumpOf(copy);
    }

    std::chrono::steady_clock::duration reportInterval{};

    TempFolder folder;
    std::optional<World> world{std::in_place};
};

// The child reports before the save, at each progress report and after the save returns, and
// stops at the report it was told; the parent kills it there.
TEST_F(CrashTest, KilledSaveReopensWithThePreviousOrTheNewState) {
    const std::string path = folder.file("crash.olvm");
    {
        auto model = world->createModel(path);
        advance(*world, model, 0);
        model->save();
        world->models().closeModel(model);
    }
    const std::size_t objects = [&] {
        auto model = world->openModel(path);
        const std::size_t count = model->getAllObjects().size();
        world->models().closeModel(model);
        return count;
    }();
    // Reports: 0 before the save, one per 1024 objects written, one after the commit, and one
    // after save() returned. The child stops at a report, or goes on from it for half the time
    // to the next one (none after the last).
    const int reports = static_cast<int>(objects / 1024) + 3;
    struct Point {
        int report;
        bool goesOn;
    };
    std::vector<Point> points;
    for (int k = 0; k < reports; ++k) {
        points.push_back({k, false});
        if (k + 1 < reports)
            points.push_back({k, true});
    }
    ASSERT_GE(points.size(), static_cast<std::size_t>(killPoints));
    points.resize(killPoints - 1);
    points.push_back({reports - 1, false});

    std::string current = dumpOf(path);
    int round = 0;
    int survived = 0, newStates = 0;
    std::string next;
    int nextRound = -1;
    for (const Point& at : points) {
        const int point = at.report;
        const bool goesOn = at.goesOn;
        SCOPED_TRACE("killed at report " + std::to_string(point) + " of " +
                     std::to_string(reports) + (goesOn ? " and half-way on" : ""));
        if (nextRound != round + 1) {
            next = expectedDump(path, round + 1);
            nextRound = round + 1;
        }
        ASSERT_NE(next, current);
        int toParent[2];
        ASSERT_EQ(::pipe(toParent), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(toParent[0]);
            int reported = 0;
            auto report = [&] {
                const char mark = 1;
                if (::write(toParent[1], &mark, 1) != 1)
                    ::_exit(2);
                if (reported++ == at.report && !at.goesOn)
                    for (;;)
                        ::pause();
            };
            auto model = world->openModel(path);
            advance(*world, model, round + 1);
            model->setProgressCallback([&](std::uint64_t, std::uint64_t) { report(); });
            report();
            model->save();
            report();
            // Only the parent's kill ends the child, wherever it is.
            for (;;)
                ::pause();
        }
        ::close(toParent[1]);
        char mark = 0;
        int seen = 0;
        while (seen <= point && ::read(toParent[0], &mark, 1) == 1)
            ++seen;
        if (goesOn)
            std::this_thread::sleep_for(reportInterval / 2);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Open until the child is gone, so that its later reports cannot end it first.
        ::close(toParent[0]);
        ASSERT_EQ(seen, point + 1) << "the saving process ended early";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::string found = dumpOf(path);
        const bool isPrevious = found == current;
        const bool isNew = found == next;
        EXPECT_TRUE(isPrevious || isNew) << "a state of neither save";
        if (point == 0) {
            EXPECT_TRUE(isPrevious) << "killed before its save, yet the file changed";
        }
        if (point == reports - 1 || (point == reports - 2 && !goesOn)) {
            EXPECT_TRUE(isNew) << "killed after its save returned, yet the file lost it";
        }
        if (isNew) {
            current = next;
            ++round;
            ++newStates;
        }
        survived += isPrevious || isNew;
    }
    std::cout << "[ figures  ] crash points survived: " << survived << " of " << points.size()
              << " (" << newStates << " kept the new state), objects per save: " << objects << '\n';
}

} // namespace
} // namespace reliability_test
