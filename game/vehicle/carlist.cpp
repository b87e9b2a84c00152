/*
 * Holds the process-wide list of cars: createCar allocates and keeps each car, updateAll refreshes
 * every car's level of detail before updating any, and destroyCar or clear delete them.
 */
#include "game/vehicle/carlist.h"

#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"

gaCarList& gaCarList::instance() {
    static gaCarList list;
    return list;
}

gaCarList::gaCarList() { m_cars.reserve(8); }

gaCarList::~gaCarList() { clear(); }

gaCar* gaCarList::createCar(gaCarOwner* player, const gaVehicleInfo& info) {
    gaCar* car = new gaCar(info, player);
    m_cars.push_back({car, -1.0f});
    return car;
}

void gaCarList::updateAll() {
    refreshAllLods();
    for (const Entry& e : m_cars) e.car->update();
}

void gaCarList::refreshAllLods() {
    for (const Entry& e : m_cars) e.car->refreshLod(false);
}

void gaCarList::destroyCar(gaCar* car) {
    if (!car) return;
    for (auto it = m_cars.begin(); it != m_cars.end(); ++it)
        if (it->car == car) {
            m_cars.erase(it);
            break;
        }
    // A car not found in the list is still deleted.
    delete car;
}

void gaCarList::clear() {
    for (const Entry& e : m_cars) delete e.car;
    m_cars.clear();
    // Also drops the capacity reserved for eight cars.
    m_cars.shrink_to_fit();
}
