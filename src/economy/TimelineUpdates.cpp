#include "economy/TimelineUpdates.h"

#include <deque>
#include <utility>

namespace TimelineUpdates
{
    const std::vector<int> &incomeSteps(double rate, int length)
    {
        // A handful of rates recur (a worker's mining, a refinery's gas and the mining it costs);
        // a deque keeps the tables handed out in place while another rate is added.
        static std::deque<std::pair<double, std::vector<int>>> tables;
        std::vector<int> *steps = nullptr;
        for (auto &[tableRate, table] : tables)
            if (tableRate == rate) steps = &table;
        if (!steps) steps = &tables.emplace_back(rate, std::vector<int>{}).second;
        for (int k = int(steps->size()); k < length; ++k) steps->push_back(int(k * rate));
        return *steps;
    }
}
