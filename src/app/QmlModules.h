#pragma once

// The QML modules of the program, one per folder of src/ (Orvane.Core,
// Orvane.Ui, Orvane.Servers, ..., Orvane.Shell). They are static and have no
// plugin, so nothing registers their C++ types on import: a program (or a
// test) calls registerAll() once, before it creates a QML engine.
namespace QmlModules {
void registerAll();
}  // namespace QmlModules
