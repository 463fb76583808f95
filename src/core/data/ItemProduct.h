// Catalogue records of the products: one crop, fruit, animal product or
// machine product each. A product's identifier is its index in
// DataProduct::listProduct, everywhere (saved stock keys, messages, orders).
#pragma once
#include <string>
#include <vector>

struct ItemProduct {
    std::string name;          // the catalogue's own label, never shown
    int idLanguage = 0;        // language entry of the displayed name
    float price = 0.0f;        // gold per unit when sold
    std::string obj;           // model name of one unit (assets/models/<obj>.json)
    std::string icon;          // icon name of the product on buttons and screens
    float exp = 0.0f;          // experience per harvest; base of customer rewards and restock prices
    int levelUnlock = 1;       // first player level at which the product is available
    float percent = 0.0f;      // weight in random product picks
    float timeProduce = 0.0f;  // seconds to produce; scaled once at start-up (Catalogue::ApplyTimeScale)
    int Quantity = 1;          // units a pen yields per harvest; base of order quantities and restock prices
    std::string mesh;          // model name of the feed-effect particle; empty when never fed to animals
    std::string mat_product;   // material (colour) name of the feed-effect particle; empty with mesh
};

struct DataProduct {
    std::vector<ItemProduct> listProduct;
};
