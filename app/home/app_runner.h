#pragma once

// The app runner: start-up in its fixed order. Each step is a piece of work
// given by the caller (the real ones in main, recorders in tests); "await"
// means the next step starts only when the awaited future has finished.
//
//   1 initialise the toolkit        7 start the deep-link listener (its future is kept for 11)
//   2 await loading the .env file   8 register the URL scheme (not awaited)
//   3 await analytics set-up        9 silent game-centre sign-in (not awaited)
//   4 create the app-wide objects  10 await the backend client
//   5 show the root view           11 await every stored-state load and the deep-link start together
//   6 await the first frame        12 await the profile controller's start
//
// An error in a step ends the run at that step (the returned future fails
// with it, and the caller reports it). In step 11 the run waits for every
// load before it stops with the first error, and step 12 does not run.
//
// Closing the app at any moment of start-up (the window closed, a
// termination signal: the application quits) ends the run where it stands:
// no further step starts, the returned future is canceled, and nothing of
// the run stays behind waiting for the step that was under way. A step whose
// work is canceled ends the run the same way.

#include <QFuture>
#include <QObject>

#include <functional>
#include <vector>

namespace zolv {

struct AppRunnerSteps {
  std::function<void()> initializeToolkit;
  std::function<QFuture<void>()> loadEnv;
  std::function<QFuture<void>()> bootstrapAnalytics;
  std::function<void()> createAppObjects;
  std::function<void()> runRootView;
  std::function<QFuture<void>()> endOfFirstFrame;
  std::function<QFuture<void>()> startDeepLinks;
  std::function<void()> registerUrlScheme;
  std::function<void()> signInGameCenter;
  std::function<QFuture<void>()> bootstrapBackend;
  std::function<std::vector<QFuture<void>>()> loadStoredState;
  std::function<QFuture<void>()> startProfile;
};

// Runs the steps in order (a missing step counts as done at once); the
// future finishes after step 12 or fails with the first error. The run also
// ends when `scope` (the application when none is given) is destroyed.
QFuture<void> runApp(AppRunnerSteps steps, QObject* scope = nullptr);

// Finishes when every future has; fails with the first failure among them
// (in the order given) once all have finished; is canceled when one of them
// was and none failed.
QFuture<void> whenAllFinished(std::vector<QFuture<void>> futures);

}  // namespace zolv
