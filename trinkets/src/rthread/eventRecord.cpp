/*
 * Keeps a process-wide registry of event records, each copied onto the heap and owned by one
 * vector, so returned pointers stay valid until that record is erased or the registry is cleared.
 * Records receive increasing serials when added, and lookup and removal are linear scans by
 * serial, pointer, receiver, thread or event name.
 */
#include "trinkets/src/rthread/eventRecord.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<eventRecord>> records;
std::uint32_t nextSerial = 1;

}  // namespace

eventRecord* addEventRecord(const eventRecord& record)
{
  auto added = std::make_unique<eventRecord>(record);
  added->serial = nextSerial++;
  // Serial 0 is skipped on wraparound, so after the largest value the next serial is 1.
  if (nextSerial == 0) nextSerial = 1;
  records.push_back(std::move(added));
  return records.back().get();
}

eventRecord* findEventRecord(std::uint32_t serial)
{
  for (const auto& record : records) {
    if (record->serial == serial) return record.get();
  }
  return nullptr;
}

void deleteEventRecord(eventRecord* record)
{
  auto found = std::find_if(records.begin(), records.end(),
                            [record](const auto& held) { return held.get() == record; });
  // Erasing destroys the record, so the caller's pointer dangles afterwards; a pointer not held
  // here is ignored.
  if (found != records.end()) records.erase(found);
}

void removeEventRecords(const OMScriptableObject* object, const char* event)
{
  for (auto it = records.begin(); it != records.end();) {
    if ((*it)->receiver.address() == object && (!event || (*it)->event == event)) {
      it = records.erase(it);
      // A named event removes only the first match, while a null event removes every record for
      // the object.
      if (event) return;
    } else {
      ++it;
    }
  }
}

void clearEventRecords()
{
  records.clear();
}

void clearEventRecordsOf(const YThread* thread)
{
  std::erase_if(records, [thread](const auto& record) { return record->thread == thread; });
}

int eventRecordCount()
{
  return static_cast<int>(records.size());
}

const char* messageNameOf(const OMScriptableObject* object)
{
  for (const auto& record : records) {
    if (object && record->receiver.get() == object && record->kind == eventRecord::message) {
      // Points into the record's own string, valid only until that record is erased.
      return record->messageName.c_str();
    }
  }
  return nullptr;
}
