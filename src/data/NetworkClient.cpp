#include "NetworkClient.h"

NetworkClient::NetworkClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

void NetworkClient::close() {
    manager_.reset();
}
