#pragma once
#include <cstddef>
#include <vector>

namespace morvane {

/// Values added at the back and dropped from the front, held in one run of
/// memory (a deque's blocks cost an indirection on every read): what is
/// dropped is only skipped, and moved out once it outweighs what is kept.
class SlidingValues {
public:
    void push_back(double v) { m_values.push_back(v); }
    void pop_front() {
        if (++m_first >= kLeastMoved && m_first >= m_values.size() - m_first) {
            m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(m_first));
            m_first = 0;
        }
    }
    std::size_t size() const { return m_values.size() - m_first; }
    bool empty() const { return size() == 0; }
    double operator[](std::size_t i) const { return m_values[m_first + i]; }
    double front() const { return m_values[m_first]; }
    double back() const { return m_values.back(); }
    /// Values stored, those dropped but not yet moved out included.
    std::size_t stored() const { return m_values.size(); }

private:
    static constexpr std::size_t kLeastMoved = 256;
    std::vector<double> m_values;
    std::size_t m_first = 0;
};

}  // namespace morvane
