// User authorization requests: granted modes, the pending request and its operation.
#include <gtest/gtest.h>
#include "Runtime/PlayerManagers/UserAuthorization.h"
#include "Tests/Support/LogCapture.h"

TEST(UserAuthorization, AGrantedWebCamRequestAuthorizesTheWebCamOnly)
{
    UserAuthorizationManager manager;
    UserAuthorizationOperation* operation = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    EXPECT_FALSE(operation->IsDone());
    // The pending modes are a bit mask, in which the web cam has the value 1.
    EXPECT_EQ(manager.GetRequestedModes(), 1);
    manager.ReplyToUserAuthorizationRequest(true);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(manager.HasUserAuthorization(1));
    // 3 joins the web cam (1) and the microphone (2). Just 1 was granted, so the check fails:
    // holding one of the modes asked for is not enough.
    EXPECT_FALSE(manager.HasUserAuthorization(3));
    operation->Release();

    // Modes already granted answer a finished operation and leave nothing pending.
    UserAuthorizationOperation* again = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    EXPECT_TRUE(again->IsDone());
    EXPECT_EQ(manager.GetRequestedModes(), 0);
    again->Release();
}

TEST(UserAuthorization, ADeniedReplyEndsTheRequestWithoutGrantingAndASecondRequestIsRefused)
{
    UserAuthorizationManager manager;
    // The capture starts before the second request, whose refusal writes the message looked for
    // below.
    KavriTestSupport::LogCapture log;
    UserAuthorizationOperation* first = manager.RequestUserAuthorization(kUserAuthorizationMicrophone);
    UserAuthorizationOperation* second = manager.RequestUserAuthorization(kUserAuthorizationWebCam);
    EXPECT_TRUE(log.Contains("A RequestUserAuthorization is already pending."));
    // A refused request still gets an operation back, already finished, so a caller waiting on it
    // is not left hanging and releases it as usual.
    EXPECT_TRUE(second->IsDone());
    EXPECT_EQ(manager.GetRequestedModes(), 2); // the first stays pending
    manager.ReplyToUserAuthorizationRequest(false);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(manager.HasUserAuthorization(kUserAuthorizationMicrophone));
    first->Release();
    second->Release();
}
