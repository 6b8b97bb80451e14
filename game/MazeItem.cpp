/*
 * Base show, hide and teardown act only on the item's own animation.
 */
#include "game/MazeItem.h"

void MazeItem::show()
{
  if (animation) animation->show();
}

void MazeItem::hide()
{
  if (animation) animation->hide();
}

void MazeItem::dropWhileHeld()
{
  OMLifetime::dropWhileHeld();
  dropInPlace(animation.get());
}
