#ifndef MODALREPL_AGENT_H
#define MODALREPL_AGENT_H

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <unordered_map>

namespace modal {

// The index of a modality: a handle to a name interned in one process-wide table, so that
// equal names are one agent and copying an agent copies one pointer.
class agent {
  public:
    using table = std::unordered_map<std::string, std::uint64_t>;

  private:
    const table::value_type* entry;

  public:
    agent(const std::string& name) {
        table& map = getmap();
        // Read the size before inserting: a new name gets the count of names before it.
        std::uint64_t candidate = map.size();
        entry = &*map.try_emplace(name, candidate).first;
    }
    agent(const char* name) : agent(std::string(name)) {}

    const std::string& getstring() const { return entry->first; }

    // The digits of an agent that the input named by a number (the agent #3 of [3]p, #1 of
    // []p), empty for an agent named by an identifier.
    std::string_view number() const { return number(getstring()); }
    // The same for the agent of that name: "#" and digits as the modal language numbers its
    // agents, with no leading zero and below 2^32. Any other name, such as #007 or #4294967296,
    // which only a notation that writes agents as strings can give, is a name as it stands, so
    // that every writer reads it back as the same agent.
    static std::string_view number(std::string_view name);

    // One name is one entry.
    bool operator==(const agent& other) const { return entry == other.entry; }

    // The agent that the modal language names by the number `n`, as [3]p does: "#3".
    static agent numbered(std::uint32_t n) {
        return agent(std::string("#").append(std::to_string(n)));
    }
    // The agent of [] and <>, which have no index: the numbered agent 1.
    static const agent& unindexed() {
        static const agent first = numbered(1);
        return first;
    }
    bool isunindexed() const { return *this == unindexed(); }

    static table& getmap() {
        static table map;
        return map;
    }

    static void printall(std::ostream& out);
};

std::ostream& operator<<(std::ostream& out, agent a);

} // namespace modal

#endif
