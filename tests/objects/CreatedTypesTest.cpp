/*
 * Checks that objects made through the world's managers report the type, service and interface
 * names of the component's own classes. Four objects are created under the root, one from each
 * manager, and compared with the names in their table row. The container is then checked for its
 * extended core object.
 */
#include "ObjectsFixture.h"

#include <string>

namespace objects_test {
namespace {

using CreatedObjectsTest = ObjectsTest;

TEST_F(CreatedObjectsTest, TheManagersBuildTheComponentsOwnTypes) {
    struct Expected {
        OLVSmartPointer<IEOMObjectInterface> object;
        const char* typeName;
        const char* serviceName;
        const char* interfaceName;
    };
    // Filling the table creates the objects. Their typed pointers become the common object
    // interface, so one loop can question them all.
    const Expected created[] = {
        {world->points()->create(ustr("P"), root()), "Shared::GeneralizedPoint",
         "OLV.EOM.SharedAdapter:GeneralizedPoint", IEOMGeneralizedPointInterface::iname},
        {world->profiles()->create(ustr("Q"), root()), "Shared::Profile1D",
         "OLV.EOM.SharedAdapter:Profile1D", IEOMProfile1DInterface::iname},
        {world->containers()->create(ustr("C"), root()), "Shared::Profile1DContainer",
         "OLV.EOM.SharedAdapter:Profile1DContainer", IEOMProfile1DContainerInterface::iname},
        {world->tables()->create(ustr("T"), root()), "Shared::RealRealTable",
         "OLV.EOM.SharedAdapter:RealRealTable", IEOMRealRealTableInterface::iname},
    };
    for (const Expected& e : created) {
        SCOPED_TRACE(e.typeName);
        EXPECT_EQ(utf8(e.object->getTypeName()), e.typeName);
        EXPECT_EQ(e.object->getServiceName(), e.serviceName);
        EXPECT_EQ(utf8(e.object->getInterfaceName()), e.interfaceName);
    }
    // Only the container is an extended core object over a generic container.
    EXPECT_FALSE(narrowTo<IEOMExtendedCoreObjectInterface>(asService(created[2].object)).isNull());
    // Index 2 is the container's row; reordering the table would test another object here.
    EXPECT_FALSE(narrowTo<IGenericContainerInterface>(created[2].object->getCoreObject()).isNull());
}

} // namespace
} // namespace objects_test
