/*
 * Helpers for the animation an OMMultiTrinket keeps as its piece with id pieceId. load builds one
 * through animationResolver and gives null when it is missing or has no sequence. make rewinds
 * what load gives, while replace swaps the owner's piece for a fresh one without rewinding. The
 * other calls pass through to the animation and do nothing when it is null.
 */
#include "trinkets/lib/PuzzleGraphic.h"

#include <cstdlib>

#include "framework/OMIStream.h"
#include "trinkets/lib/OMMultiTrinket.h"
#include "trinkets/src/OMSParameter.h"
#include "trinkets/src/OMTrinketWindow.h"
#include "trinkets/src/rvar/DecimalNumber.h"

namespace puzzleGraphic {

namespace {

std::unique_ptr<OMAnimation> load(std::uint16_t id, int x, int y)
{
  // Id 0 and an unset resolver both give null.
  if (!OMAnimation::animationResolver || id == 0) return nullptr;
  std::unique_ptr<OMIStream> stream = OMAnimation::animationResolver(id);
  if (!stream) return nullptr;
  auto graphic =
      std::make_unique<OMAnimation>(std::move(stream), x, y, OMTrinketWindow::mainHost());
  // A damaged resource has no sequence to show.
  if (graphic->sequenceCount() == 0) return nullptr;
  return graphic;
}

}  // namespace

std::unique_ptr<OMAnimation> make(std::uint16_t id, int x, int y)
{
  std::unique_ptr<OMAnimation> graphic = load(id, x, y);
  if (graphic) graphic->rewind();
  return graphic;
}

OMAnimation* of(const OMMultiTrinket& owner)
{
  return dynamic_cast<OMAnimation*>(owner.pieceWithId(pieceId));
}

void replace(OMMultiTrinket& owner, std::uint16_t id, int x, int y, int solid)
{
  if (!OMAnimation::animationResolver) return;
  // The old piece goes even when the new one fails to load, leaving the owner without a picture.
  owner.removePiecesWithId(pieceId);
  // An answer's picture plays as made.
  std::unique_ptr<OMAnimation> graphic = load(id, x, y);
  if (!graphic) return;
  setSolid(graphic.get(), solid);
  owner.addPiece(std::move(graphic), 0, pieceId);
}

void setSolid(OMAnimation* graphic, int solid)
{
  if (graphic) graphic->setRectangleHit(solid != 0);
}

void play(OMAnimation* graphic)
{
  if (!graphic) return;
  // The repeat count is set to -1 before playing resumes.
  graphic->setRepeat(-1);
  graphic->resume();
}

void stop(OMAnimation* graphic)
{
  if (graphic) graphic->pause();
}

void replacePaletteEntry(OMAnimation* graphic)
{
  // The two values are popped even when graphic is null and cut to 8 bits; for example, 300
  // becomes 44.
  const auto from = static_cast<std::uint8_t>(readDecimalInteger(popScriptArg()));
  const auto to = static_cast<std::uint8_t>(readDecimalInteger(popScriptArg()));
  if (graphic) graphic->replaceColor(from, to, -2);
}

void showFrame(OMAnimation* graphic, int number)
{
  if (graphic) graphic->goToFrame(number, 1);
}

int frameNumber(const OMAnimation* graphic)
{
  return graphic ? graphic->frameNumber() : 0;
}

}  // namespace puzzleGraphic
