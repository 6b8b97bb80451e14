/*
 * Plays a movie file through RSmackerMovie and finishes when the movie reports its end. Each start
 * builds a new movie and links its finished callback to done. If the movie is not running after
 * start, it is dropped and the action finishes at once. halt unlinks and destroys the movie, and
 * pause and resume reach it only while one exists.
 */
#include "trinkets/src/MovieAction.h"

#include <cstdlib>

#include "framework/OMLinkToObj.h"
#include "trinkets/lib/RSmackerMovie.h"
#include "trinkets/src/ActionRegistrar.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace {
ActionRegistrar registrar("MovieAction", &MovieAction::create, true);
}

MovieAction::MovieAction(const char* fileName, int extraBuffer, int usePalette, int preload,
                         int interruptible)
    : Action(interruptible),
      preload_(preload),
      usePalette_(usePalette),
      fileName_(fileName ? fileName : ""),
      extraBuffer_(extraBuffer)
{
}

MovieAction::MovieAction(const MovieAction& other)
    : MovieAction(other.fileName_.c_str(), other.extraBuffer_, other.usePalette_, other.preload_,
                  other.interruptibleFlag())
{
}

MovieAction::~MovieAction()
{
  if (isActive()) halt();
  movie_.reset();
}

// Arguments are file name, extra buffer (default -1), use palette (default 1), preload (default 0)
// and interruptible. An empty name gives no action.
std::unique_ptr<Action> MovieAction::create(int interruptible)
{
  const std::string name = popScriptArg();
  const char* extra = popScriptArg();
  const char* palette = popScriptArg();
  const char* preload = popScriptArg();
  const char* flag = popScriptArg();
  if (name.empty()) return nullptr;
  return std::make_unique<MovieAction>(name.c_str(), *extra ? readDecimalInteger(extra) : -1,
                                       *palette ? readDecimalInteger(palette) : 1,
                                       *preload ? readDecimalInteger(preload) : 0,
                                       *flag ? readDecimalInteger(flag) : interruptible);
}

void MovieAction::start()
{
  Action::start();
  // A restart drops any earlier movie before building a new one.
  movie_.reset();
  // The link is given after construction: a movie that cannot open would call it from its
  // constructor, and the check below finishes the action once.
  movie_ = std::make_unique<RSmackerMovie>(fileName_.c_str(), 0, 0, nullptr, extraBuffer_,
                                           usePalette_, preload_);
  const OMLinkToObj<MovieAction> handler(this, &MovieAction::done);
  movie_->setFinishedCallback(&handler);
  // Without a host window the movie keeps the position it was built with, 0,0.
  if (OMTrinketWindow* host = OMTrinketWindow::mainHost())
    movie_->setPosition(host->offsetX(), host->offsetY());
  movie_->start();
  if (!movie_->isRunning()) {
    // halt drops the movie and its callback, so finish is the only end reported.
    halt();
    finish();
  }
}

OMWord MovieAction::done()
{
  // Halting first drops the movie before finish reports the end.
  halt();
  finish();
  return 1;
}

void MovieAction::halt()
{
  Action::halt();
  if (!movie_) return;
  // The callback is cleared before the movie is destroyed, so destruction cannot call done.
  movie_->setFinishedCallback(nullptr);
  movie_.reset();
}

void MovieAction::pause()
{
  if (movie_) movie_->pauseRunning();
}

void MovieAction::resume()
{
  if (movie_) movie_->resumeRunning();
}
