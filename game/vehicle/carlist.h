#pragma once
// gaCarList: every car of a level, in creation order. The player's vehicle
// creation asks it for a car; the race manager updates every car once per
// frame and refreshes their bodies at a race start; the level unload clears it.

#include <vector>

class gaCar;
class gaCarOwner;
struct gaVehicleInfo;

class gaCarList {
public:
    struct Entry {
        gaCar* car;
        float value;
    };

    // Made on first use.
    static gaCarList& instance();

    gaCarList();
    ~gaCarList();
    gaCarList(const gaCarList&) = delete;
    gaCarList& operator=(const gaCarList&) = delete;

    gaCar* createCar(gaCarOwner* player, const gaVehicleInfo& info);
    void updateAll();
    void refreshAllLods();
    // Takes one car off the list and deletes it (its player goes first).
    void destroyCar(gaCar* car);
    void clear();
    const std::vector<Entry>& cars() const { return m_cars; }

private:
    std::vector<Entry> m_cars;
};
