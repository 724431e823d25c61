#ifndef MODALREPL_VARSTORE_H
#define MODALREPL_VARSTORE_H

#include <map>
#include <string>

namespace modal {

// Named values; the session keeps its meta-variables in one varstore<form>.
template <typename T> class varstore {
    std::map<std::string, T> vars;

  public:
    varstore() = default;

    void assign(const std::string& name, const T& value) {
        auto [it, inserted] = vars.try_emplace(name, value);
        if (!inserted) it->second = value;
    }

    bool contains(const std::string& name) const { return vars.find(name) != vars.end(); }

    // Stays valid for the store's lifetime: entries are never removed.
    T* lookup(const std::string& name) {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : &it->second;
    }
};

} // namespace modal

#endif
