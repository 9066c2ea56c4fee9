// The model service: models of one kernel, created, opened, saved and closed by path.
#include "CoreTestSupport.h"

#include <fstream>
#include <iterator>

namespace OLV::EOM::CoreTest {
namespace {

// Reads in binary mode so that the comparison in the refusal test sees the exact bytes. A file
// that cannot be opened gives an empty string, not an error.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using ModelService = CoreFixture;

// A path maps to one model as long as that model is open, so identity is compared by pointer.
// Closing ends the mapping, and the next open builds a new model from the saved file.
TEST_F(ModelService, OpeningAnOpenFileGivesTheSameModel) {
    const std::string path = folder.file("same.olvm");
    auto created = core->models->createModel(path);
    core->geometry->createGeometry("V", asService(created->getRootObject()));
    core->models->saveModel(created);
    EXPECT_EQ(core->models->openModel(path).get(), created.get());

    core->models->closeModel(created);
    EXPECT_TRUE(core->models->getOpenModels().empty());
    // The handle created still holds the closed model, so the new one cannot be placed at the same
    // address and the pointer comparison below is meaningful.
    const auto reopened = core->models->openModel(path);
    EXPECT_NE(reopened.get(), created.get());
    EXPECT_EQ(core->models->openModel(path).get(), reopened.get());
    ASSERT_EQ(core->models->getOpenModels().size(), 1u);
    EXPECT_EQ(core->models->getOpenModels()[0].get(), reopened.get());
}

TEST_F(ModelService, AModelWithoutPathLivesInMemory) {
    const auto model = core->models->createModel("");
    EXPECT_TRUE(model->isInMemory());
    // The model itself is given as the parent here, where the other tests pass its root object.
    const auto geometry = core->geometry->createGeometry("V", asService(model));
    EXPECT_EQ(storedOf(geometry)->model().get(), model.get());
    ASSERT_EQ(core->models->getOpenModels().size(), 1u);
}

TEST_F(ModelService, RefusedRequestsNameTheCauseAndKeepTheFiles) {
    const std::string existing = folder.file("existing.olvm");
    auto model = core->models->createModel(existing);
    core->geometry->createGeometry("V", asService(model->getRootObject()));
    core->models->saveModel(model);
    const std::string saved = contentOf(existing);

    Kernel otherKernel;
    CoreHandles other(otherKernel);
    // This model is open, but in the other kernel. Closing it through core must therefore fail
    // with ModelNotOpen and leave it open, which is checked after the loop.
    const auto foreign = other.models->createModel("");

    const struct {
        const char* what;
        std::function<void()> request;
        std::int32_t code; // 0: the store's own error
    } cases[] = {
        {"create over an existing file", [&] { core->models->createModel(existing); }, 0},
        {"open a missing file", [&] { core->models->openModel(folder.file("missing.olvm")); }, 0},
        {"open without a path", [&] { core->models->openModel(""); },
         Core::CoreError::InvalidArgument},
        {"save an empty model", [&] { core->models->saveModel({}); },
         Core::CoreError::InvalidArgument},
        {"close an empty model", [&] { core->models->closeModel({}); },
         Core::CoreError::InvalidArgument},
        {"close a model of another kernel", [&] { core->models->closeModel(foreign); },
         Core::CoreError::ModelNotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const EOMException e = eomErrorOf(c.request);
        EXPECT_FALSE(e.what().empty());
        if (c.code != 0) {
            EXPECT_EQ(e.errorCode, c.code);
        }
    }
    // Creating over the existing path must fail before the file is truncated or rewritten, so its
    // bytes still equal those read after the save.
    EXPECT_EQ(contentOf(existing), saved);
    EXPECT_EQ(core->models->getOpenModels().size(), 1u);
    EXPECT_TRUE(foreign->isOpen());

    core->models->closeModel(model);
    // The handle is still valid after the first close, so the second one is refused for the
    // model's state and not as an invalid argument.
    EXPECT_EQ(eomErrorOf([&] { core->models->closeModel(model); }).errorCode,
              Core::CoreError::ModelNotOpen);
}

} // namespace
} // namespace OLV::EOM::CoreTest
