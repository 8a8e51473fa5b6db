#pragma once
// Map tiles made by the tests: a plain tile of one colour as PNG, and MBTiles files written
// through Qt SQL.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

#include "map/tile_store.h"

namespace tavrilo::test {

// A square tile of `colour`, its border a little darker so that the grid shows.
inline QByteArray PlainTilePng(QColor colour, int size = 256) {
    QImage tile(size, size, QImage::Format_RGB32);
    tile.fill(colour);
    QPainter p(&tile);
    p.setPen(colour.darker(130));
    p.drawRect(0, 0, size - 1, size - 1);
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

// Writes an MBTiles file holding `tiles` (rows from the north, as the web map counts them;
// stored from the south, as the format has them); false when the file cannot be written.
inline bool WriteMbTiles(const QString& path,
                         const std::vector<std::pair<TileKey, QByteArray>>& tiles,
                         const QString& attribution = {}) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QStringLiteral("tavrilo-test-mbtiles"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE metadata (name TEXT, value TEXT)")) &&
                 q.exec(QStringLiteral("CREATE TABLE tiles (zoom_level INTEGER, tile_column "
                                       "INTEGER, tile_row INTEGER, tile_data BLOB)"));
            if (ok && !attribution.isEmpty()) {
                q.prepare(QStringLiteral("INSERT INTO metadata VALUES ('attribution', ?)"));
                q.addBindValue(attribution);
                ok = q.exec();
            }
            db.transaction();
            for (const auto& [key, data] : tiles) {
                q.prepare(QStringLiteral("INSERT INTO tiles VALUES (?, ?, ?, ?)"));
                q.addBindValue(key.z);
                q.addBindValue(key.x);
                q.addBindValue((1 << key.z) - 1 - key.y);
                q.addBindValue(data);
                ok = ok && q.exec();
            }
            ok = db.commit() && ok;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tavrilo-test-mbtiles"));
    return ok;
}

}  // namespace tavrilo::test
