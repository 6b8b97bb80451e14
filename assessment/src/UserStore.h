#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RDatFile;

// The users kept in a data file: "user%d" holds a name ("empty" once removed), "currentUser"
// the key of the last to sign in, "newUserID" the next number and "totalUsers" the count.
// Walks end at the next number, so that a damaged store never walks without end.
class UserStore {
 public:
  static constexpr int maxUsers = 99;
  // Keys hold at most nine digits.
  static constexpr int lastNumber = 999999999;

  // The store is checked against the users its records hold, and mended where it does not
  // match them (the file is then kept as damaged): a count or next number that is no number
  // or not the records', a user twice, two users under one number (the first keeps it, and its
  // user file, unless the other's key can be seen to have been changed by damage; the other
  // gets a number of its own). Keys that are not the store's own are a script's, kept as they
  // are.
  explicit UserStore(RDatFile& store);

  int count() const { return count_; }
  // The first and the next user's name; null past the last number.
  const char* firstUser();
  const char* nextUser();
  // The names of the count's users, walked from the first.
  std::vector<std::string> names();
  // 1 when the name was there (it becomes the current user), 0 when it was added.
  int signInUser(const char* name);
  // 1 when the name was found and removed with its "users\user%d.dat", else 0.
  int removeUser(const char* name);
  // The number the next new user gets: "newUserID", or one above the highest "user%d" when
  // that is missing, not positive or already taken.
  int nextNumber() const;

 private:
  // Mends the store as above; true when it was damaged.
  bool mend();
  // Of users under one number (their slots, in order, among every user's), the one whose key
  // damage changed, with the number it was changed from; none when that cannot be told.
  std::optional<std::pair<std::size_t, int>> changedKeyAmong(
      int number, const std::vector<int>& slots, const std::vector<int>& userSlots) const;
  // Each true when the value did not match the records and was mended.
  bool mendNextNumber();
  bool mendCount();
  // Walks the users for a name; the number of the match, or 0.
  int find(const char* name);
  int highestNumber() const;
  bool isTaken(int number) const;
  // The next number no user holds and no user's file has: the next, or the lowest free one
  // when the next is the last there is.
  int freeNumber();
  void setNumber(const char* key, int value);

  RDatFile& store_;
  int count_ = 0;
  int cursor_ = 1;
};
