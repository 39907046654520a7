#pragma once

#include <QMainWindow>
#include <string>

class DashboardCubit;
class Root;

// The application window; everything below it is built again when the language setting changes.
class TallymereApp : public QMainWindow {
    Q_OBJECT
public:
    explicit TallymereApp(DashboardCubit& cubit, QWidget* parent = nullptr);
    Root* root() const { return root_; }

private:
    void rebuild();
    DashboardCubit& cubit_;
    Root* root_ = nullptr;
    std::string language_;
};
